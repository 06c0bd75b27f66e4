// The desktop stand-in for the Android activity: a labelled demo ad, the answer that shows the
// hall's information button (unless a setting turns it off) and a banner that is not shown.
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/core/AndroidSDK.h"

namespace {

// Plays the activity's part on the desktop. AndroidSDK calls DesktopActivity with a request
// number; request 1 opens or restarts an ad panel built in code, and request 3 is answered at once
// from a setting. The panel counts down in Update, and each answer returns through Reply to the
// registered bridge.
constexpr float kAdSeconds = 5.0f;
constexpr int kAdSortingOrder = 30000;  // above every screen and overlay
const char* const kInfoPanelKey = "info_panel";

void Reply(const std::string& msg) {
    // Looks the bridge up at the moment of the answer, since it may have gone while the ad ran;
    // the message is then dropped.
    if (AndroidSDK::Instance) AndroidSDK::Instance->KestoGetForjava(msg);
}

// The demo ad: counts down and, when watched to the end, closes and answers "2".
class AdDemoPanel : public engine::Component {
  public:
    engine::Text* countdown = nullptr;
    float remaining = kAdSeconds;

    void Restart() {
        remaining = kAdSeconds;
        ShowCount();
    }
    void Update() override {
        remaining -= engine::Time::deltaTime();
        if (remaining <= 0) {
            // Closing comes before the answer because the reward callback may request another ad.
            // That request then finds this panel disabled and builds a fresh one instead of
            // restarting one about to vanish.
            Close();
            engine::Log::Info("demo ad watched to the end");
            Reply("2");
            return;
        }
        ShowCount();
    }
    void Close() {
        // Disabling marks the panel as closed for the enabled() test in JavaGetForKesto, even if
        // panel_ can still reach it.
        SetEnabled(false);
        engine::GameObject::Destroy(gameObject());
    }

  private:
    void ShowCount() {
        // Rounds up, so 4.2 seconds left reads 5 and 0.3 reads 1. Zero isn't shown, as Update
        // closes the panel first.
        if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(remaining)));
    }
};

engine::Text* AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vector2 pos, engine::Vector2 size, int fontSize,
                       engine::FontFace font, engine::Color color) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetSizeDelta(size);
    go->transform()->SetLocalPosition({pos.x, pos.y, 0});
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->font = font;
    t->color = color;
    return t;
}

AdDemoPanel* BuildAdPanel() {
    using namespace engine;
    GameObject* root = GameObject::Create("AdDemo");
    // Keeps the ad and its countdown alive across a scene change, so the answer can still come.
    GameObject::DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = kAdSortingOrder;

    GameObject* dim = GameObject::Create("Dim", root);
    dim->transform()->Stretch();
    dim->AddComponent<Image>()->color = {0, 0, 0, 0.65f};  // catches every touch beneath

    GameObject* panel = GameObject::Create("Panel", root);
    panel->transform()->SetSizeDelta({1000, 660});
    auto* bg = panel->AddComponent<Image>();
    bg->color = Color::Bytes(255, 248, 230);
    bg->cornerRadius = 40;

    const Color ink = Color::Bytes(50, 50, 60);
    AddLabel(panel, "Title", "广告（演示）", {0, 230}, {900, 120}, 84, FontFace::Kai, ink);
    AddLabel(panel, "Subtitle", "Ad (demo)", {0, 140}, {900, 70}, 48, FontFace::Sans, ink);
    Text* count = AddLabel(panel, "Countdown", "", {0, -20}, {400, 200}, 160, FontFace::Sans,
                           Color::Bytes(40, 90, 170));
    count->bold = true;

    GameObject* close = GameObject::Create("CloseBtn", panel);
    close->transform()->SetSizeDelta({380, 170});
    close->transform()->SetLocalPosition({0, -225, 0});
    auto* closeImg = close->AddComponent<Image>();
    closeImg->color = Color::Bytes(180, 60, 50);
    closeImg->cornerRadius = 36;
    AddLabel(close, "Label", "关闭 Close", {0, 0}, {380, 170}, 60, FontFace::Kai, Color::White());

    auto* ad = root->AddComponent<AdDemoPanel>();
    ad->countdown = count;
    // The click handler holds a Ref, not the bare pointer, and does nothing once the panel is
    // gone. It closes without a Reply, so leaving early earns no reward.
    Ref<AdDemoPanel> adRef(ad);
    close->AddComponent<Button>()->AddListener([adRef] {
        if (AdDemoPanel* a = adRef.get()) {
            engine::Log::Info("demo ad closed early");
            a->Close();
        }
    });
    // Needs countdown assigned above; writes the first "5" now, where the label would otherwise
    // stay empty until the first Update.
    ad->Restart();
    return ad;
}

class DesktopActivity : public ActivityBridge {
  public:
    void JavaGetForKesto(int index) override {
        switch (index) {
            case 1:
                // A repeated request while the ad is showing starts its five seconds again rather
                // than stacking a second panel. One full viewing then sends a single "2", which
                // runs the callback LookAD stored last.
                if (AdDemoPanel* open = panel_.get(); open && open->enabled()) {
                    open->Restart();
                } else {
                    panel_ = BuildAdPanel();
                }
                break;
            case 3:
                // The note for parents is reachable on the desktop unless turned off with 0.
                if (engine::PlayerPrefs::GetInt(kInfoPanelKey, 1) != 0) Reply("3");
                break;
            default:
                break;  // the banner (4) has no desktop counterpart
        }
    }

  private:
    engine::Ref<AdDemoPanel> panel_;
};

}  // namespace

std::unique_ptr<ActivityBridge> MakeDesktopActivity() {
    return std::make_unique<DesktopActivity>();
}
