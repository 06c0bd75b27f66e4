// Layout builders of the shell's scenes and of the Managers object.
#include "game/shell/ShellLayout.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/pets/PetManeger.h"
#include "game/save/DataManager.h"
#include "game/shell/AndroidSDK.h"
#include "game/shell/GameSceneManager.h"
#include "game/shell/Loading.h"
#include "game/shell/LogoScene.h"
#include "game/shell/QuitGame.h"
#include "game/shell/SoundManager.h"
#include "game/widgets/LetterWrite.h"

namespace shell {
namespace {

using engine::Color;
using engine::FontFace;
using engine::GameObject;
using engine::Vector2;
using GameDefine::SceneType;

// Touch targets: at least this on the short side, and this far from the canvas edge.
constexpr float kButtonShort = 180;
constexpr float kEdge = 40;
// Half the reference size. Positions are measured from the canvas centre, so kHalfW - 260 lies 260
// units in from the right edge.
constexpr float kHalfW = engine::Screen::kReferenceWidth / 2;
constexpr float kHalfH = engine::Screen::kReferenceHeight / 2;

const Color kInk = Color::Bytes(62, 48, 36);       // dark brown text on light grounds
const Color kPaper = Color::Bytes(255, 246, 224);  // warm background
const Color kOnButton = Color::White();

// A stand-in screen's controller: plays the music of the screen and lets a held load finish
// when its scene comes in behind the overlay.
class StandInScreen : public engine::Component {
  public:
    // The builders set both flags after AddComponent has returned, so they must be in place by the
    // time Start runs.
    bool playMusic = false;
    bool releasesHeldLoad = false;
    void Start() override {
        if (releasesHeldLoad && GameSceneManager::Instance) GameSceneManager::Instance->AsyncDone();
        if (playMusic && SoundManager::Instance) SoundManager::Instance->PlayBg(0);
    }
};

// Creates a root object with a canvas on it. This function shares its name with the component,
// which is why the component is written engine::Canvas here.
GameObject* Canvas(const std::string& name, int sortingOrder = 0) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return root;
}

// A coloured box of a fixed size, with pos measured from the parent. A radius of half the side
// turns a square into a disc, as the sun and the loading dots use it.
GameObject* Panel(GameObject* parent, const std::string& name, Vector2 size, Vector2 pos,
                  Color color, float radius = 0) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetSizeDelta(size);
    go->transform()->SetAnchoredPosition(pos);
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = radius;
    return go;
}

// A coloured panel stretched over its parent, so it needs no size and follows the parent's.
GameObject* FullPanel(GameObject* parent, const std::string& name, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->Stretch();
    go->AddComponent<engine::Image>()->color = color;
    return go;
}

// Returns the text component instead of the object, so that callers can go on to set bold in the
// same statement.
engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text,
                    Vector2 size, Vector2 pos, int fontSize, Color color,
                    FontFace font = FontFace::Kai) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetSizeDelta(size);
    go->transform()->SetAnchoredPosition(pos);
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->font = font;
    return t;
}

// A rounded panel with a button and a bold label of the same size as a child. A null onClick adds
// no listener; the quit dialog passes null and hands its buttons to QuitGame instead.
GameObject* BigButton(GameObject* parent, const std::string& name, const std::string& text,
                      Vector2 pos, Vector2 size, Color color, std::function<void()> onClick) {
    GameObject* go = Panel(parent, name, size, pos, color, 36);
    auto* btn = go->AddComponent<engine::Button>();
    if (onClick) btn->AddListener(std::move(onClick));
    Label(go, "Label", text, size, {0, 0}, 64, kOnButton)->bold = true;
    return go;
}

void Click() {
    if (SoundManager::Instance) SoundManager::Instance->PlayClick();
}

// A click handler that changes scene (optionally with a click sound first).
std::function<void()> RouteTo(SceneType scene, bool click = true) {
    return [scene, click] {
        if (click) Click();
        // Instance is looked up at the click, not when the button is built, so the handler does
        // not depend on the router existing yet. Without a router the click changes nothing.
        if (GameSceneManager::Instance) GameSceneManager::Instance->ChengeScene(scene);
    };
}

std::function<void()> LoadBehindOverlay(SceneType scene) {
    return [scene] {
        Click();
        if (GameSceneManager::Instance) GameSceneManager::Instance->LoadAsync(scene);
    };
}

// ---- the start screen ---------------------------------------------------------------------

// A round coloured bubble with a pinyin letter in it.
void LetterBubble(GameObject* parent, const std::string& letter, Vector2 pos, float size,
                  Color color) {
    GameObject* b = Panel(parent, "Bubble_" + letter, {size, size}, pos, color, size / 2);
    // The bubbles are decoration, so their discs take no touches.
    b->GetComponent<engine::Image>()->raycastTarget = false;
    // The font scales with the bubble: a size of 170 gives 102. The letter sits 8 units off the
    // bubble's centre.
    Label(b, "Letter", letter, {size, size}, {0, 8}, static_cast<int>(size * 0.6f), kOnButton,
          FontFace::Andika)
        ->bold = true;
}

// Builds the picture from back to front: the sky comes first, and the card comes before the two
// lines of text that lie on it.
void BuildStartPicture(GameObject* canvas) {
    FullPanel(canvas, "Sky", Color::Bytes(206, 236, 250))
        ->GetComponent<engine::Image>()
        ->raycastTarget = false;
    // Sun in the upper right, grass along the bottom.
    Panel(canvas, "Sun", {240, 240}, {kHalfW - 260, kHalfH - 200}, Color::Bytes(255, 214, 90), 120);
    // With a height of 260 and its centre 130 above the bottom, the strip ends exactly at the
    // canvas edge.
    Panel(canvas, "Grass", {engine::Screen::kReferenceWidth, 260}, {0, -kHalfH + 130},
          Color::Bytes(126, 196, 96));
    // The title on a card.
    Panel(canvas, "TitleCard", {1100, 360}, {0, 150}, kPaper, 60);
    Label(canvas, "Title", "拼音宠物", {1000, 200}, {0, 200}, 150, kInk)->bold = true;
    Label(canvas, "Subtitle", "Pinyin Pets", {1000, 110}, {0, 60}, 72, kInk, FontFace::Andika);
    // Letters playing on the grass.
    const std::pair<const char*, Color> letters[] = {
        {"a", Color::Bytes(214, 69, 65)},  {"o", Color::Bytes(230, 126, 34)},
        {"e", Color::Bytes(39, 128, 80)},  {"i", Color::Bytes(41, 108, 176)},
        {"u", Color::Bytes(142, 68, 173)}, {"ü", Color::Bytes(192, 57, 120)},
    };
    // Six bubbles 250 apart run from -625 to 625, which centres the row. At 170 wide they leave
    // gaps of 80.
    float x = -625;
    for (const auto& [letter, color] : letters) {
        LetterBubble(canvas, letter, {x, -250}, 170, color);
        x += 250;
    }
}

// The notice shown before the hall opens.
void BuildNotice(GameObject* canvas) {
    // The box is 150 high with its centre 120 above the bottom edge, so it covers the band from 45
    // to 195. BuildLogoScene finds it again by the name kNotice.
    GameObject* notice = Panel(canvas, kNotice, {1500, 150}, {0, -kHalfH + 120},
                               Color::Bytes(255, 255, 255, 235), 30);
    Label(notice, "Text",
          "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。\n"
          "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。",
          {1440, 130}, {0, 0}, 34, kInk);
    // Built complete but hidden; LogoScene gets a reference to it and can show it later.
    notice->SetActive(false);
}

// ---- Managers -----------------------------------------------------------------------------

void BuildOverlay(GameObject* managers) {
    // The Loading component sits on this host and not on the panel, so hiding the panel leaves the
    // component's own object active.
    GameObject* host = GameObject::Create("Loading", managers);
    host->transform()->Stretch();
    host->AddComponent<Loading>();
    GameObject* panel = FullPanel(host, kLoadingPanel, Color::Bytes(255, 236, 200));
    Panel(panel, "Dot1", {60, 60}, {-120, -90}, Color::Bytes(214, 69, 65), 30);
    Panel(panel, "Dot2", {60, 60}, {0, -90}, Color::Bytes(230, 126, 34), 30);
    Panel(panel, "Dot3", {60, 60}, {120, -90}, Color::Bytes(39, 128, 80), 30);
    Label(panel, "Text", "loading...", {900, 160}, {0, 60}, 96, kInk, FontFace::Andika);
    // Hidden last, once its children are in place; the overlay starts out closed.
    panel->SetActive(false);
}

// Same shape as the overlay: an active host with the QuitGame component, and below it a hidden
// panel that holds everything visible.
void BuildQuitDialog(GameObject* managers) {
    GameObject* host = GameObject::Create("QuitGame", managers);
    host->transform()->Stretch();
    auto* quit = host->AddComponent<QuitGame>();
    // The dimmed backdrop takes every touch while the dialog is open.
    GameObject* panel = FullPanel(host, kQuitPanel, Color(0, 0, 0, 0.55f));
    Panel(panel, "Box", {1100, 640}, {0, 0}, kPaper, 60);
    Label(panel, "Question", "要退出吗？", {1000, 180}, {0, 170}, 110, kInk)->bold = true;
    const Vector2 size{400, 200};
    // No click handlers are given here. QuitGame receives both buttons through its fields, so
    // these must be set before it uses them.
    quit->quitBtn =
        BigButton(panel, kQuitBtn, "退出", {-240, -120}, size, Color::Bytes(176, 48, 40), nullptr);
    quit->cancelBtn = BigButton(panel, kCancelBtn, "继续玩", {240, -120}, size,
                                Color::Bytes(30, 110, 60), nullptr);
    panel->SetActive(false);
}

// ---- stand-in screens ---------------------------------------------------------------------

const char* TitleOf(SceneType scene) {
    // There is no default case, so a compiler can warn when a new SceneType lacks a title. The
    // return after the switch covers values that match no enumerator.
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
    }
    return "";
}

GameObject* StandInCanvas(SceneType scene) {
    GameObject* canvas = Canvas("Canvas");
    FullPanel(canvas, "Background", kPaper)->GetComponent<engine::Image>()->raycastTarget = false;
    Label(canvas, "Title", TitleOf(scene), {1200, 180}, {0, kHalfH - 150}, 110, kInk)->bold = true;
    return canvas;
}

void BuildHall() {
    GameObject* canvas = StandInCanvas(SceneType::hall);
    canvas->AddComponent<StandInScreen>()->playMusic = true;
    struct Entry {
        const char* name;
        const char* label;
        Color color;
        std::function<void()> onClick;
    };
    // One row per button, from left to right. The zoo is loaded behind the overlay while the other
    // scene buttons switch directly, and the last one does so without the click sound. A null
    // handler gives a button with no listener.
    const Entry entries[] = {
        {"SchoolBtn", "学字母", Color::Bytes(41, 98, 160), RouteTo(SceneType::Alphabet)},
        {"ZooBtn", "宠物园", Color::Bytes(30, 110, 60), LoadBehindOverlay(SceneType::zoo)},
        {"ExamBtn", "考试", Color::Bytes(176, 48, 40), RouteTo(SceneType::exam)},
        {"InfoBtn", "说明", Color::Bytes(110, 70, 150), nullptr},
        {"TestWordBtn", "赛跑", Color::Bytes(160, 82, 20), RouteTo(SceneType::petGame, false)},
    };
    const Vector2 size{310, 220};
    const float gap = 50;
    // Centres five buttons: each step is 310 + 50 = 360, so the centres are -720, -360, 0, 360 and
    // 720. The factor -2 fits five entries only and has to change with their number.
    float x = -2 * (size.x + gap);
    for (const Entry& e : entries) {
        BigButton(canvas, e.name, e.label, {x, -60}, size, e.color, e.onClick);
        x += size.x + gap;
    }
}

// Builds every registered scene except the start screen and the hall, with the way back to the
// hall as its only button.
void BuildStandIn(SceneType scene) {
    GameObject* canvas = StandInCanvas(scene);
    auto* screen = canvas->AddComponent<StandInScreen>();
    // Must match the scenes that are opened through LoadBehindOverlay, which here is the zoo
    // alone.
    screen->releasesHeldLoad = scene == SceneType::zoo;
    if (scene == SceneType::loading) return;  // only passed through behind the overlay
    const Vector2 size{260, kButtonShort};
    // Half the size is added to the margin because pos is the centre: 40 + 130 puts it 170 in from
    // the left, and 40 + 90 puts it 130 down from the top.
    BigButton(canvas, kBackBtn, "返回", {-kHalfW + kEdge + size.x / 2, kHalfH - kEdge - size.y / 2},
              size, Color::Bytes(41, 98, 160), RouteTo(SceneType::hall));
}

}  // namespace

GameObject* BuildManagers() {
    // The router lives on the Managers object, so a set Instance leads straight to it.
    if (GameSceneManager::Instance) return GameSceneManager::Instance->gameObject();
    // With no router instance set, the object may still exist. DontDestroyOnLoad keeps it in a
    // persistent scene, so only those are searched, by name; a root already marked destroyed does
    // not count.
    for (engine::Scene* s : engine::SceneManager::scenes()) {
        if (!s->persistent()) continue;
        for (const auto& root : s->roots()) {
            if (root->name() == kManagers && !root->destroyed()) return root.get();
        }
    }
    // Order 100 against the default 0 of the scene canvases places the overlay and the quit dialog
    // above whichever scene is open.
    GameObject* managers = Canvas(kManagers, 100);
    // Without this the services would go away with the scene that happened to create them.
    GameObject::DontDestroyOnLoad(managers);
    // The save store first: it has loaded the progress before anything can save.
    managers->AddComponent<DataManager>();
    managers->AddComponent<AlphabetManeger>();
    managers->AddComponent<GameSceneManager>();
    managers->AddComponent<SoundManager>();
    managers->AddComponent<LetterWrite>();
    managers->AddComponent<PetManeger>();
    managers->AddComponent<AndroidSDK>();
    // The overlay host becomes the first child and the dialog host the second, the order the
    // header promises.
    BuildOverlay(managers);
    BuildQuitDialog(managers);
    return managers;
}

void BuildLogoScene() {
    GameObject* canvas = Canvas("Canvas");
    BuildStartPicture(canvas);
    BuildNotice(canvas);
    // BuildNotice has to run before this line, as the lookup by name finds only children that
    // exist. The notice is inactive at this point, so FindChild must find inactive children too.
    canvas->AddComponent<LogoScene>()->jkzg = canvas->FindChild(kNotice);
    // Can run each time the start screen is built, because an existing Managers object is returned
    // instead of a second one being made.
    BuildManagers();
}

void RegisterShellScenes() {
    engine::SceneManager::Register("logo", BuildLogoScene);
    engine::SceneManager::Register(std::string(GameDefine::ToName(SceneType::hall)), BuildHall);
    // Starts at 1 because the hall is registered above with its own builder. The loop relies on
    // the SceneType values running without gaps up to kSceneTypeCount.
    for (int i = 1; i < GameDefine::kSceneTypeCount; ++i) {
        auto scene = static_cast<SceneType>(i);
        // The scene is captured by value, since the builder runs after this loop has ended.
        engine::SceneManager::Register(std::string(GameDefine::ToName(scene)),
                                       [scene] { BuildStandIn(scene); });
    }
}

}  // namespace shell
