// Layout builders of the shell's scenes and of the Managers object.
#include "app/ShellLayout.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/AndroidSDK.h"
#include "game/core/Doors.h"
#include "game/core/GameSceneManager.h"
#include "game/core/LayoutKit.h"
#include "game/core/Loading.h"
#include "game/core/QuitGame.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/hall/LogoLayout.h"
#include "game/parents/ParentsCorner.h"
#include "game/practice/PracticeLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"

namespace shell {
namespace {

using screen::Click;

using engine::Color;
using engine::FontFace;
using engine::GameObject;
using engine::Vector2;
using GameDefine::SceneType;

// Touch targets: at least this on the short side, and this far from the canvas edge.
constexpr float kButtonShort = 180;
using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;

const Color kInk = Color::Bytes(62, 48, 36);       // dark brown text on light grounds
const Color kPaper = Color::Bytes(255, 246, 224);  // warm background
// The shell's panels take the touches that land on them, decoration included.
constexpr bool kCatches = true;

// A stand-in screen's controller: lets a held load finish when its scene comes in behind the
// overlay.
class StandInScreen : public engine::Component {
  public:
    bool releasesHeldLoad = false;
    void Start() override {
        if (releasesHeldLoad && GameSceneManager::Instance) GameSceneManager::Instance->AsyncDone();
    }
};

// A button with a bold 64-point label and the shell's 36-unit corners; onClick may be empty.
GameObject* BigButton(GameObject* parent, const std::string& name, const std::string& text,
                      Vector2 pos, Vector2 size, Color color, std::function<void()> onClick) {
    GameObject* go = layout::MakeButton(parent, name, text, pos, size, color, "", 64);
    go->GetComponent<engine::Image>()->cornerRadius = 36;
    go->FindChild("Label")->GetComponent<engine::Text>()->bold = true;
    if (onClick) layout::ButtonOf(go)->AddListener(std::move(onClick));
    return go;
}

// A click handler that changes scene (optionally with a click sound first).
std::function<void()> RouteTo(SceneType scene, bool click = true) {
    return [scene, click] {
        if (click) Click();
        if (GameSceneManager::Instance) GameSceneManager::Instance->ChengeScene(scene);
    };
}

// ---- Managers -----------------------------------------------------------------------------

void BuildOverlay(GameObject* managers) {
    GameObject* host = GameObject::Create("Loading", managers);
    host->transform()->Stretch();
    host->AddComponent<Loading>();
    GameObject* panel =
        layout::MakeFullPanel(host, kLoadingPanel, Color::Bytes(255, 236, 200), kCatches);
    layout::MakePanel(panel, "Dot1", {-120, -90}, {60, 60}, Color::Bytes(214, 69, 65), 30,
                      kCatches);
    layout::MakePanel(panel, "Dot2", {0, -90}, {60, 60}, Color::Bytes(230, 126, 34), 30, kCatches);
    layout::MakePanel(panel, "Dot3", {120, -90}, {60, 60}, Color::Bytes(39, 128, 80), 30, kCatches);
    layout::MakeText(panel, "Text", "loading...", {0, 60}, {900, 160}, 96, kInk, FontFace::Andika);
    panel->SetActive(false);
}

void BuildQuitDialog(GameObject* managers) {
    GameObject* host = GameObject::Create("QuitGame", managers);
    host->transform()->Stretch();
    auto* quit = host->AddComponent<QuitGame>();
    // The dimmed backdrop takes every touch while the dialog is open.
    GameObject* panel = layout::MakeFullPanel(host, kQuitPanel, Color(0, 0, 0, 0.55f), kCatches);
    layout::MakePanel(panel, "Box", {0, 0}, {1100, 640}, kPaper, 60, kCatches);
    layout::MakeText(panel, "Question", "要退出吗？", {0, 170}, {1000, 180}, 110, kInk)->bold =
        true;
    // Pictures for a child who cannot read: the sleeping pet to stop, the go sign to go on.
    const Vector2 size{440, 220};
    quit->quitBtn =
        BigButton(panel, kQuitBtn, "退出", {-250, -120}, size, Color::Bytes(176, 48, 40), nullptr);
    layout::MakePictureOrPanel(quit->quitBtn.get(), "Icon", "ui/restPet", {-130, 0}, {150, 150},
                               Color::Bytes(210, 170, 120), 75);
    quit->quitBtn->FindChild("Label")->transform()->SetLocalPosition({70, 0, 0});
    quit->cancelBtn = BigButton(panel, kCancelBtn, "继续玩", {250, -120}, size,
                                Color::Bytes(30, 110, 60), nullptr);
    GameObject* go = layout::MakeNode(quit->cancelBtn.get(), "Icon", {-140, 0}, {110, 110});
    auto* goImg = go->AddComponent<engine::Image>();
    goImg->sprite = layout::PlaySign();
    goImg->raycastTarget = false;
    quit->cancelBtn->FindChild("Label")->transform()->SetLocalPosition({60, 0, 0});
    panel->SetActive(false);
}

// ---- stand-in screens ---------------------------------------------------------------------

const char* TitleOf(SceneType scene) {
    switch (scene) {
        case SceneType::hall:
            return "大厅";
        case SceneType::Alphabet:
            return "拼音字母表";
        case SceneType::learn:
            return "学字母";
        case SceneType::dragGame:
            return "喂宠物";
        case SceneType::game2:
            return "小游戏";
        case SceneType::exam:
            return "考试";
        case SceneType::zoo:
            return "宠物园";
        case SceneType::petGame:
            return "宠物赛跑";
        case SceneType::testwrod:
            return "词语";
        case SceneType::loading:
            return "";
        case SceneType::practice:
            return "练一练";
    }
    return "";
}

GameObject* StandInCanvas(SceneType scene) {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    layout::MakeFullPanel(canvas, "Background", kPaper);
    layout::MakeText(canvas, "Title", TitleOf(scene), {0, kHalfH - 150}, {1200, 180}, 110, kInk)
        ->bold = true;
    return canvas;
}

void BuildStandIn(SceneType scene) {
    GameObject* canvas = StandInCanvas(scene);
    auto* screen = canvas->AddComponent<StandInScreen>();
    screen->releasesHeldLoad = scene == SceneType::zoo;
    if (scene == SceneType::loading) return;  // only passed through behind the overlay
    const Vector2 size{260, kButtonShort};
    BigButton(canvas, kBackBtn, "返回", {-kHalfW + kEdge + size.x / 2, kHalfH - kEdge - size.y / 2},
              size, Color::Bytes(41, 98, 160), RouteTo(SceneType::hall));
}

}  // namespace

GameObject* BuildManagers() {
    if (GameSceneManager::Instance) return GameSceneManager::Instance->gameObject();
    for (engine::Scene* s : engine::SceneManager::scenes()) {
        if (!s->persistent()) continue;
        for (const auto& root : s->roots()) {
            if (root->name() == kManagers && !root->destroyed()) return root.get();
        }
    }
    GameObject* managers = layout::MakeCanvas(kManagers, 100);
    GameObject::DontDestroyOnLoad(managers);
    // The save store first: it has loaded the progress before anything can save.
    managers->AddComponent<DataManager>();
    managers->AddComponent<AlphabetManeger>();
    managers->AddComponent<GameSceneManager>();
    managers->AddComponent<SoundManager>();
    managers->AddComponent<LetterWrite>();
    managers->AddComponent<PetManeger>();
    managers->AddComponent<AndroidSDK>();
    BuildOverlay(managers);
    // The parents' corner draws over every screen and under the quit dialog.
    GameObject* corner = GameObject::Create("Parents", managers);
    corner->transform()->Stretch();
    corner->AddComponent<parents::ParentsCorner>();
    doors::openParents = [] {
        auto* parentsCorner = parents::ParentsCorner::Instance.get();
        if (!parentsCorner) return false;
        parentsCorner->OpenGate([parentsCorner] { parentsCorner->OpenCorner(); });
        return true;
    };
    doors::practiceReward = [](std::function<void()> reward) {
        return practice::OpenOverlay(std::move(reward)) != nullptr;
    };
    BuildQuitDialog(managers);
    return managers;
}

void RegisterShellScenes() {
    engine::SceneManager::Register("logo", [] {
        hall::BuildLogoScene();
        BuildManagers();
    });
    for (int i = 1; i < GameDefine::kSceneTypeCount; ++i) {
        auto scene = static_cast<SceneType>(i);
        engine::SceneManager::Register(std::string(GameDefine::ToName(scene)),
                                       [scene] { BuildStandIn(scene); });
    }
}

}  // namespace shell
