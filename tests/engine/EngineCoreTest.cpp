// Frame loop, routines, tweens, scenes, weak handles, pointer events and triggers on the
// headless backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UI.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Engine::Init(nullptr);
        Engine::backend()->Init(1920, 1080, "test");
    }
    void TearDown() override { Engine::Shutdown(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Step(kFrame);
    }
};

// A component whose routine records the times at which it resumed.
struct Sequencer : Component {
    std::vector<std::string>* log = nullptr;
    Routine Run() {
        log->push_back("start@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.5f);
        log->push_back("seconds@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log->push_back("frame@" + std::to_string(Time::frameCount()));
        co_await WaitForEndOfFrame();
        log->push_back("eof@" + std::to_string(Time::frameCount()));
    }
    void Start() override { StartCoroutine(Run()); }
};

TEST_F(EngineTest, RoutinesWaitSecondsFramesAndEndOfFrame) {
    std::vector<std::string> log;
    auto* go = GameObject::Create("seq");
    go->AddComponent<Sequencer>()->log = &log;
    Frames(40);
    // Start runs on frame 1; 0.5 s later is frame 31; the next frame is 32, whose end follows.
    std::vector<std::string> want = {"start@1", "seconds@31", "frame@32", "eof@32"};
    EXPECT_EQ(log, want);
}

TEST_F(EngineTest, RoutinesStopWithTheirOwner) {
    std::vector<std::string> log;
    auto* a = GameObject::Create("destroyed");
    a->AddComponent<Sequencer>()->log = &log;
    auto* b = GameObject::Create("deactivated");
    b->AddComponent<Sequencer>()->log = &log;
    Frames(2);
    GameObject::Destroy(a);
    b->SetActive(false);
    Frames(60);
    b->SetActive(true);  // a stopped routine does not come back
    Frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "start@1"}));
}

TEST_F(EngineTest, InvokeRunsOnceAfterItsDelay) {
    struct Host : Component {};
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    int calls = 0;
    h->Invoke(1.0f, [&] { ++calls; });
    Frames(59);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(120);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, TweenEasingAtHalfTime) {
    struct Case {
        Ease ease;
        float half;
    };
    for (Case c :
         {Case{Ease::Linear, 0.5f}, Case{Ease::OutQuad, 0.75f}, Case{Ease::OutCubic, 0.875f}}) {
        float value = -1;
        Tweens::Float(0, 100, 1.0f, [&](float v) { value = v; })->SetEase(c.ease);
        Frames(30);
        EXPECT_NEAR(value, 100 * c.half, 0.01f);
        Frames(30);
        EXPECT_NEAR(value, 100, 0.001f);
    }
}

TEST_F(EngineTest, TweenDefaultIsOutQuadAndMovesLocalPosition) {
    auto* go = GameObject::Create("mover");
    Tweens::LocalMove(go->transform(), {200, -100, 0}, 2.0f);
    Frames(60);
    EXPECT_NEAR(go->transform()->localPosition().x, 150, 0.01f);
    EXPECT_NEAR(go->transform()->localPosition().y, -75, 0.01f);
    auto y = Tweens::LocalMoveY(go->transform(), 0, 1.0f);
    Frames(60);
    EXPECT_NEAR(go->transform()->localPosition().x, 200, 0.01f);  // x untouched by the y tween
    EXPECT_NEAR(go->transform()->localPosition().y, 0, 0.01f);
    EXPECT_TRUE(y->completed());
}

TEST_F(EngineTest, TweenCompletionsRunInCreationOrderAndKillStopsThem) {
    std::vector<int> order;
    Tweens::Float(0, 1, 0.5f, nullptr)->OnComplete([&] { order.push_back(1); });
    Tweens::Float(0, 1, 0.5f, nullptr)->OnComplete([&] { order.push_back(2); });
    auto killed = Tweens::Float(0, 1, 0.5f, nullptr);
    killed->OnComplete([&] { order.push_back(3); });
    Frames(10);
    killed->Kill();
    Frames(60);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(EngineTest, TweenIsKilledWithItsTarget) {
    auto* go = GameObject::Create("target");
    bool completed = false;
    float last = 0;
    Tweens::Float(
        0, 10, 1.0f, [&](float v) { last = v; }, go)
        ->OnComplete([&] { completed = true; });
    Frames(10);
    GameObject::Destroy(go);
    Frames(1);  // destruction takes effect at the end of this frame
    float before = last;
    Frames(120);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(last, before);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(EngineTest, SceneLoadsInPlaceAndSurvivorsStay) {
    std::vector<std::string> built;
    SceneManager::Register("a", [&] {
        GameObject::Create("inA");
        built.push_back("a");
    });
    SceneManager::Register("b", [&] {
        GameObject::Create("inB");
        built.push_back("b");
    });
    SceneManager::LoadSceneImmediate("a");
    auto* keeper = GameObject::Create("keeper");
    GameObject::DontDestroyOnLoad(keeper);
    Ref<GameObject> inA = GameObject::Find("inA");
    ASSERT_TRUE(inA);
    SceneManager::LoadScene("b");
    EXPECT_EQ(SceneManager::activeSceneName(), "a");  // takes effect at the end of the frame
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "b");
    EXPECT_FALSE(inA);  // weak handle reads null once its scene is gone
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_EQ(SceneManager::loadedSceneNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(built, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EngineTest, BackgroundLoadWaitsForActivation) {
    SceneManager::Register("loading", [] { GameObject::Create("spinner"); });
    SceneManager::Register("zoo", [] { GameObject::Create("zooRoot"); });
    SceneManager::LoadSceneImmediate("loading");
    auto op = SceneManager::LoadSceneAsync("zoo");
    op->allowSceneActivation = false;
    Frames(10);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(GameObject::Find("zooRoot"), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::Find("zooRoot"), nullptr);
    EXPECT_NE(GameObject::Find("spinner"), nullptr);  // added beside, not in place
    EXPECT_EQ(SceneManager::loadedSceneNames(), (std::vector<std::string>{"loading", "zoo"}));
}

TEST_F(EngineTest, StartRunsOnceBeforeUpdateAndLifeCycleOrder) {
    struct Life : Component {
        explicit Life(std::vector<std::string>* l) : log(l) {}
        std::vector<std::string>* log;
        void Awake() override { log->push_back("awake"); }
        void OnEnable() override { log->push_back("enable"); }
        void Start() override { log->push_back("start"); }
        void Update() override {
            if (log->back() != "update") log->push_back("update");
        }
        void OnDisable() override { log->push_back("disable"); }
        void OnDestroy() override { log->push_back("destroy"); }
    };
    std::vector<std::string> log;
    auto* go = GameObject::Create("life");
    go->AddComponent<Life>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable"}));  // at once
    log.clear();
    Frames(2);
    go->SetActive(false);
    go->SetActive(true);
    Frames(1);
    GameObject::Destroy(go);
    EXPECT_EQ(log.back(), "update");  // deferred
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "disable", "enable", "update",
                                             "disable", "destroy"}));
}

// A touch-catching image with handlers that record what reached them.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    unsigned PointerHandlers() const override {
        return kPointerDown | kPointerUp | kPointerClick | kBeginDrag | kDrag | kEndDrag |
               kPointerExit;
    }
    void Add(const char* what) { log->push_back(gameObject()->name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData&) override {
        if (log->back() != gameObject()->name() + ":drag") Add("drag");
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
};

GameObject* Box(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetSizeDelta(size);
    go->transform()->SetLocalPosition({pos.x, pos.y, 0});
    go->AddComponent<Image>();
    return go;
}

void Touch(InputEvent::Type t, Vector2 canvas) {
    Input::Push({t, Screen::CanvasToScreen(canvas)});
}

TEST_F(EngineTest, PointerHitsTheTopmostTargetAndClicksOnRelease) {
    std::vector<std::string> log;
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* under = Box(canvas, "under", {0, 0}, {400, 400});
    under->AddComponent<Recorder>()->log = &log;
    auto* over = Box(canvas, "over", {100, 0}, {200, 200});  // drawn later: on top
    over->AddComponent<Recorder>()->log = &log;
    auto* child = Box(over, "label", {0, 0}, {50, 50});  // no handler: bubbles up to "over"
    (void)child;

    Touch(InputEvent::Type::PointerDown, {100, 0});
    Touch(InputEvent::Type::PointerUp, {100, 0});
    Frames(1);
    Touch(InputEvent::Type::PointerDown, {-150, 0});
    Touch(InputEvent::Type::PointerUp, {-150, 0});
    Frames(1);
    // pressed on "over", released outside it: no click
    Touch(InputEvent::Type::PointerDown, {100, 50});
    Touch(InputEvent::Type::PointerMove, {105, 50});
    Touch(InputEvent::Type::PointerUp, {-150, 150});
    Frames(1);
    std::vector<std::string> want = {"over:down",  "over:up",  "over:click",  "over:exit",
                                     "under:down", "under:up", "under:click", "under:exit",
                                     "over:down",  "over:up",  "over:exit"};
    EXPECT_EQ(log, want);
}

TEST_F(EngineTest, DragBeginsPastThresholdAndSuppressesClick) {
    std::vector<std::string> log;
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Box(canvas, "item", {0, 0}, {200, 200})->AddComponent<Recorder>()->log = &log;
    Touch(InputEvent::Type::PointerDown, {0, 0});
    Touch(InputEvent::Type::PointerMove, {4, 0});  // under the threshold
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"item:down"}));
    Touch(InputEvent::Type::PointerMove, {40, 0});
    Touch(InputEvent::Type::PointerMove, {300, 0});
    Touch(InputEvent::Type::PointerUp, {300, 0});
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"item:down", "item:begin", "item:drag", "item:exit",
                                             "item:drag", "item:up", "item:end"}));
}

TEST_F(EngineTest, ButtonClickNeedsInteractable) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* go = Box(canvas, "btn", {0, 0}, {300, 200});
    auto* b = go->AddComponent<Button>();
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    for (bool interactable : {true, false}) {
        b->interactable = interactable;
        Touch(InputEvent::Type::PointerDown, {10, 10});
        Touch(InputEvent::Type::PointerUp, {10, 10});
        Frames(1);
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(EngineTest, HitTestFollowsScaleAndLetterbox) {
    Screen::SetSize(1000, 1000);  // letterboxed: 1000 / 1920 pixels per unit
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* go = Box(canvas, "small", {500, 0}, {100, 100});
    go->transform()->SetLocalScale({2, 2, 1});  // covers x 400..600
    EXPECT_EQ(ui::HitTest({590, 90}), go);
    EXPECT_EQ(ui::HitTest({610, 0}), nullptr);
    Vector2 px = Screen::CanvasToScreen({590, 90});
    EXPECT_NEAR(Screen::ScreenToCanvas(px).x, 590, 0.01f);
    go->transform()->SetLocalScale({0, 0, 0});  // parked pictures take no touches
    EXPECT_EQ(ui::HitTest({500, 0}), nullptr);
}

TEST_F(EngineTest, TriggerEntryIsReportedOncePerOverlap) {
    struct Counter : Component {
        int entries = 0;
        std::string lastTag;
        void OnTriggerEnter2D(BoxCollider2D& other) override {
            ++entries;
            lastTag = other.gameObject()->tag();
        }
    };
    auto* a = GameObject::Create("runner");
    a->AddComponent<BoxCollider2D>()->size = {100, 100};
    auto* counter = a->AddComponent<Counter>();
    auto* b = GameObject::Create("letter");
    b->SetTag("item");
    b->AddComponent<BoxCollider2D>()->size = {100, 100};
    b->transform()->SetLocalPosition({500, 0, 0});
    Frames(2);
    EXPECT_EQ(counter->entries, 0);
    b->transform()->SetLocalPosition({50, 0, 0});
    Frames(5);
    EXPECT_EQ(counter->entries, 1);
    EXPECT_EQ(counter->lastTag, "item");
    b->transform()->SetLocalPosition({500, 0, 0});
    Frames(1);
    b->transform()->SetLocalPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(counter->entries, 2);
}

TEST_F(EngineTest, OnDestroyMayRescueChildrenAndLayoutPlacesThem) {
    // A parent that hands its child to a survivor when destroyed, as a picture pool does.
    struct Giver : Component {
        GameObject* keep = nullptr;
        GameObject* child = nullptr;
        void OnDestroy() override { child->SetParent(keep, false); }
    };
    auto* keeper = GameObject::Create("pool");
    GameObject::DontDestroyOnLoad(keeper);
    auto* row = GameObject::Create("row");
    row->transform()->SetSizeDelta({600, 100});
    row->AddComponent<HorizontalLayoutGroup>()->spacing = 10;
    auto* p1 = Box(row, "p1", {0, 0}, {100, 100});
    auto* p2 = Box(row, "p2", {0, 0}, {50, 100});
    ui::LayoutAll();
    EXPECT_NEAR(p1->transform()->localPosition().x, -30, 0.01f);  // total 160, centred
    EXPECT_NEAR(p2->transform()->localPosition().x, 55, 0.01f);
    auto* g = row->AddComponent<Giver>();
    g->keep = keeper;
    g->child = p1;
    Ref<GameObject> r1 = p1, r2 = p2;
    GameObject::Destroy(row);
    Frames(1);
    EXPECT_TRUE(r1);
    EXPECT_FALSE(r2);
    EXPECT_EQ(r1->parent(), keeper);
}

}  // namespace

namespace {

// The fields of a draw item that drawing reads.
std::string Describe(const DrawItem& d) {
    return std::to_string(static_cast<int>(d.kind)) + "|" + d.text + "|" +
           std::to_string(d.fontSize) + "|" + (d.sprite ? d.sprite->path : "-") + "|" +
           (d.material ? d.material->shader() : "-") + "|" + std::to_string(d.cornerRadius) + "|" +
           std::to_string(d.color.r) + "|" + std::to_string(d.local.width) + "|" +
           std::to_string(static_cast<int>(d.font)) + std::to_string(d.bold);
}

std::vector<std::string> Describe(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (const DrawItem& d : items) out.push_back(Describe(d));
    return out;
}

}  // namespace

// The frame loop rebuilds the draw list in place: what a slot held last frame (a text, a
// sprite, a material, a corner) never shows through in what it holds now.
TEST_F(EngineTest, AReusedDrawListHoldsExactlyWhatAFreshOneHolds) {
    GameObject* canvas = GameObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    auto sprite = std::make_shared<Sprite>();
    sprite->path = "pic";
    sprite->texture = Resources::MakeTexture("test/pic", 2, 2, std::vector<unsigned char>(16, 255));
    auto addText = [&](const std::string& s, int size) {
        auto* t = GameObject::Create("t", canvas)->AddComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->bold = true;
        t->font = FontFace::Sans;
    };
    auto addPanel = [&](float radius) {
        auto* img = GameObject::Create("p", canvas)->AddComponent<Image>();
        img->cornerRadius = radius;
        img->color = Color(0.5f, 0, 0);
    };
    auto addSprite = [&] {
        auto* img = GameObject::Create("s", canvas)->AddComponent<Image>();
        img->sprite = sprite;
        img->material = std::make_shared<Material>("reveal");
    };
    addText("a long label that needs heap room", 40);
    addSprite();
    addPanel(12);
    addText("b", 20);
    std::vector<DrawItem> reused;
    Engine::BuildDrawList(reused);
    ASSERT_EQ(Describe(reused), Describe(Engine::BuildDrawList()));

    // Every slot now holds another kind, and the list is shorter.
    while (canvas->childCount() > 0) GameObject::DestroyImmediate(canvas->child(0));
    addPanel(0);
    addText("c", 30);
    addSprite();
    Engine::BuildDrawList(reused);
    EXPECT_EQ(reused.size(), 3u);
    EXPECT_EQ(Describe(reused), Describe(Engine::BuildDrawList()));
}
