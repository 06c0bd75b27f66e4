// Tests of start-up and scene routing: the start screen, the services' object, the router
// and its held loads behind the overlay, the quit dialog and CloseSelf, driven headless the
// way a child drives the app.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/CloseSelf.h"
#include "game/core/GameSceneManager.h"
#include "game/core/Loading.h"
#include "game/core/QuitGame.h"
#include "game/core/SoundManager.h"
#include "game/hall/LogoLayout.h"
#include "game/save/DataManager.h"
#include "tests/game/GameWorld.h"
#include "tests/game/StandInHall.h"

namespace {

using engine::GameObject;
using engine::SceneManager;
using GameDefine::SceneType;
namespace fs = std::filesystem;

// Frames and Seconds both advance by this step, so the waits in the tests below can be read as
// counts of sixtieths of a second.
constexpr float kFrame = 1.0f / 60.0f;

// A scratch path of this process (several builds may run these tests at once).
fs::path Scratch(const std::string& name) {
    // The process id keeps two runs on one machine from sharing a path. Calls with the same name
    // inside one process give the same path.
    return fs::temp_directory_path() / ("shell-" + std::to_string(::getpid()) + "-" + name);
}

// One entry of the trace the engine reports. The time is the engine's clock at the moment the
// entry arrives, which lets tests check when something happened as well as in what order.
struct Event {
    std::string kind;
    std::string text;
    double time;
};

// Starts each test on the start screen, one frame in, with the trace collected in events_ and
// router_ pointing at the live scene router. Tests clear events_ before the action they look at,
// so that an index or a list of sounds speaks of that action only.
class ShellTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("shell");
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        // Listening starts before the first scene is loaded, so the trace also holds what the
        // start screen itself causes. Both views are copied into strings because the entry is kept
        // after the callback returns.
        Listen([this](std::string_view kind, std::string_view text) {
            events_.push_back({std::string(kind), std::string(text), engine::Time::time()});
        });
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        SceneManager::LoadSceneImmediate("logo");
        // One frame has to run before the router is looked up. It also means that each test begins
        // with a sixtieth of a second already spent on the start screen.
        Frames(1);
        ASSERT_NE(GameSceneManager::Instance.get(), nullptr);
        router_ = GameSceneManager::Instance.get();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // Adding 0.5 before the cast rounds to the nearest frame, where the cast alone could lose one
    // when the quotient falls just short of a whole number. Seconds(3.1f) gives 186 frames.
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
    static void ToHall() {
        // The hall opens three seconds after the start, so the extra tenth leaves a margin of six
        // frames. Call this from the start screen, before any other wait.
        Seconds(3.1f);
        ASSERT_EQ(SceneManager::activeSceneName(), "hall");
    }
    // The back key arrives as an Escape key-down. The frame run after the push lets the press be
    // handled, so callers can check its effect at once.
    static void PressBack() {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::KeyDown;
        e.key = engine::KeyCode::Escape;
        engine::Input::Push(e);
        Frames(1);
    }
    static GameObject* Overlay() { return Loading::Instance->gameObject()->child(0); }
    static QuitGame* Quit() {
        return GameObject::Find(shell::kManagers)->FindChild("QuitGame")->GetComponent<QuitGame>();
    }
    // The dialog's panel is the first child of the object that carries QuitGame. Its own active
    // flag tells whether it is showing, while IsQuiting is the component's separate record of the
    // same state, so tests check both.
    static bool DialogOpen() { return Quit()->gameObject()->child(0)->activeSelf(); }

    // Index of the first event of that kind and text, or -1.
    int IndexOf(const std::string& kind, const std::string& text = {}) const {
        // Kind and text must both match exactly. With the text left out, only entries with an
        // empty text are found, which is how IndexOf("save") picks out the save entries. The first
        // match wins, so two results can be compared to tell which event came earlier.
        for (size_t i = 0; i < events_.size(); ++i) {
            if (events_[i].kind == kind && events_[i].text == text) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (auto& e : events_) {
            if (e.kind == "sound") out.push_back(e.text);
        }
        return out;
    }

    std::vector<Event> events_;
    GameSceneManager* router_ = nullptr;
};

// The waits fall on either side of the two limits. With the frame from SetUp, the checks come at
// about 1.97 s (no notice yet), 2.07 s (notice), 2.97 s (still the start screen) and 3.07 s
// (hall).
TEST_F(ShellTest, StartScreenShowsItsNoticeAtTwoSecondsAndOpensTheHallAtThree) {
    GameObject* notice = nullptr;
    for (engine::Scene* s : SceneManager::scenes()) {
        if (s->name() != "logo") continue;
        for (const auto& root : s->roots()) {
            if (!notice) notice = root->FindChild(hall::kNotice);
        }
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf());
    engine::Engine::RunFor(1.95f);
    EXPECT_FALSE(notice->activeSelf());
    engine::Engine::RunFor(0.1f);
    EXPECT_TRUE(notice->activeSelf());
    engine::Engine::RunFor(0.9f);
    EXPECT_EQ(SceneManager::activeSceneName(), "logo");
    engine::Engine::RunFor(0.1f);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    int hall = IndexOf("scene", "hall");
    ASSERT_GE(hall, 0);
    EXPECT_GE(events_[hall].time, 3.0);
    EXPECT_LT(events_[hall].time, 3.1);
    // Blank progress is never written.
    EXPECT_EQ(IndexOf("save"), -1);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("pinyin0"));
}

// Frames far apart: the notice comes with the first frame after its time, and the hall with the
// first frame three seconds after the start, not one second after that late notice frame.
TEST_F(ShellTest, AtACoarseFramePaceTheHallStillOpensThreeSecondsAfterTheStart) {
    const double start = engine::Time::time();  // the start screen's first frame
    // The step is a sum of powers of two, so 16 steps make exactly 3.0 s. The notice, due at 2 s,
    // can only come with step 11, at 2.0625 s. One more second counted from there would end at
    // 3.0625 s and put the hall on step 17, at 3.1875 s, which the check below would catch.
    constexpr float kCoarse = 0.1875f;
    // The limit of 20 steps, 3.75 s, ends the loop even if the hall never opens. The assertion
    // after it then reports the failure.
    for (int i = 0; i < 20 && SceneManager::activeSceneName() != "hall"; ++i) {
        engine::Engine::Step(kCoarse);
    }
    ASSERT_EQ(SceneManager::activeSceneName(), "hall");
    const int hall = IndexOf("scene", "hall");
    ASSERT_GE(hall, 0);
    EXPECT_NEAR(events_[hall].time, start + 16 * kCoarse, 1e-4);  // 3.0 s after the start
}

// The same router pointer is compared before and after a direct change of scene and a load through
// the loading scene, so a set of services that was destroyed and built again would show up here.
TEST_F(ShellTest, TheServicesLiveOnOneObjectThatOutlastsEveryScene) {
    GameObject* managers = router_->gameObject();
    EXPECT_EQ(managers->name(), shell::kManagers);
    EXPECT_TRUE(managers->scene()->persistent());
    EXPECT_EQ(SoundManager::Instance->gameObject(), managers);
    EXPECT_EQ(DataManager::Instance->gameObject(), managers);
    EXPECT_EQ(AlphabetManeger::Instance->gameObject(), managers);
    EXPECT_EQ(Loading::Instance->gameObject()->parent(), managers);
    EXPECT_FALSE(Overlay()->activeSelf());
    EXPECT_FALSE(DialogOpen());
    EXPECT_FALSE(Quit()->IsQuiting);

    ToHall();
    router_->ChengeScene(SceneType::exam);
    Frames(1);
    router_->LoadAsync(SceneType::zoo);
    // Five frames cover both stages of the load, the loading scene and then the zoo, so the check
    // for a single services object is made after both changes.
    Frames(5);
    EXPECT_EQ(GameSceneManager::Instance.get(), router_);
    EXPECT_EQ(GameObject::FindAll(shell::kManagers).size(), 1u);
    // Building the start screen again makes no second set of services.
    EXPECT_EQ(shell::BuildManagers(), managers);
}

TEST_F(ShellTest, BackKeyOpensTheQuitDialogOnceAndNotOnTheStartScreen) {
    PressBack();
    EXPECT_FALSE(Quit()->IsQuiting);
    EXPECT_FALSE(DialogOpen());

    ToHall();
    PressBack();
    EXPECT_TRUE(Quit()->IsQuiting);
    EXPECT_TRUE(DialogOpen());
    PressBack();
    EXPECT_TRUE(Quit()->IsQuiting);
    EXPECT_TRUE(DialogOpen()) << "a second press must not close it";

    // The dialog takes every touch: the hall's buttons underneath do nothing.
    Tap("SchoolBtn");
    // A scene asked for by a button appears only once a frame has run. Without this frame the
    // check would pass even if the tap had reached the hall.
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");

    Tap(shell::kCancelBtn);
    EXPECT_FALSE(Quit()->IsQuiting);
    EXPECT_FALSE(DialogOpen());
    PressBack();
    EXPECT_TRUE(DialogOpen());
    // Cancelling by a direct call must close the dialog just as its button does, and neither way
    // may leave the app marked as quitting.
    Quit()->CancelQuit();
    EXPECT_FALSE(DialogOpen());
    EXPECT_FALSE(engine::Application::quitting());

    // It answers on every other screen as well.
    router_->ChengeScene(SceneType::Alphabet);
    Frames(1);
    PressBack();
    EXPECT_TRUE(DialogOpen());
}

TEST_F(ShellTest, TheQuitDialogIsSaidAndHoldsTheScreenAndItsSoundsUntilCancelled) {
    engine::Resources::RegisterClip(QuitGame::kQuitClip, 1.0f);
    engine::Resources::RegisterClip("test/story", 2.0f);
    ToHall();
    engine::AudioSource* story = SoundManager::Instance->PlayAudio("test/story");
    Seconds(0.5f);
    events_.clear();
    PressBack();
    EXPECT_EQ(Sounds(), std::vector<std::string>{QuitGame::kQuitClip});
    EXPECT_TRUE(SceneManager::screensHeld());
    EXPECT_TRUE(story->paused());
    // This wait is longer than the one-second question and the rest of the story together, so the
    // hold is shown to last until the cancel and not just until the question has been said.
    Seconds(5);
    // A paused source still counts as playing, so paused() is what tells held from running.
    EXPECT_TRUE(story->isPlaying()) << "held where it was, not played on";
    Tap(shell::kCancelBtn);
    EXPECT_FALSE(SceneManager::screensHeld());
    EXPECT_FALSE(story->paused());
    Seconds(1.4f);
    EXPECT_TRUE(story->isPlaying());
    Seconds(0.3f);
    EXPECT_FALSE(story->isPlaying());
    // A cancel while the question is still said stops it.
    PressBack();
    engine::AudioSource* voice = nullptr;
    // The question's player is found by its clip's name, since the test has no handle to it. A
    // player may have no clip, so that is checked before the name is read.
    for (engine::AudioSource* p : SoundManager::Instance->_audioSourceList) {
        if (p->isPlaying() && p->clip && p->clip->name == QuitGame::kQuitClip) voice = p;
    }
    ASSERT_NE(voice, nullptr);
    Tap(shell::kCancelBtn);
    EXPECT_FALSE(voice->isPlaying());
}

TEST_F(ShellTest, ConfirmingQuitLogsAndEndsTheApp) {
    ToHall();
    PressBack();
    Tap(shell::kQuitBtn);
    EXPECT_TRUE(engine::Application::quitting());
    // The goodbye line is compared as a whole with each log line, so a change to its wording or to
    // the number of its signs has to be made here too.
    const auto& lines = engine::Log::Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "========quit========="), lines.end());
}

TEST_F(ShellTest, EveryRouteSavesTheProgressBeforeItsSceneIsLoaded) {
    ToHall();
    struct Case {
        const char* what;
        std::function<void()> route;
        const char* firstScene;
    };
    // The cases run in this order, each from the scene the one before it opened. For LoadAsync the
    // first scene to appear is "loading" and not the zoo, so the save has to come before that one.
    const std::vector<Case> cases = {
        {"ChengeScene", [this] { router_->ChengeScene(SceneType::Alphabet); }, "Alphabet"},
        {"LoadAsync", [this] { router_->LoadAsync(SceneType::zoo); }, "loading"},
        {"ChengeScene back", [this] { router_->ChengeScene(SceneType::hall); }, "hall"},
    };
    int stars = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A star is added before each route so that there is new progress to save, and stars keeps
        // the expected total, which is 3 after the last case.
        DataManager::Instance->MainData.StarNum.ChangeValue(1);
        ++stars;
        events_.clear();
        c.route();
        // Handed to the writer at the call, before the frame's end brings the scene.
        DataManager::Instance->FinishSaves();
        ASSERT_GE(IndexOf("save"), 0);
        EXPECT_EQ(IndexOf("scene", c.firstScene), -1);
        Frames(5);
        ASSERT_GE(IndexOf("scene", c.firstScene), 0);
        EXPECT_LT(IndexOf("save"), IndexOf("scene", c.firstScene));
    }
    // What was saved is the progress as it stood.
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(scratch());
    DataManager reader;
    reader.GetGameData("pinyin0");
    EXPECT_TRUE(reader.loadData);
    EXPECT_EQ(reader.MainData.StarNum.DataInt(), stars);
}

TEST_F(ShellTest, EachSceneTypeOpensTheSceneOfItsName) {
    ToHall();
    for (int i = 0; i < GameDefine::kSceneTypeCount; ++i) {
        auto type = static_cast<SceneType>(i);
        SCOPED_TRACE(std::string(GameDefine::ToName(type)));
        router_->ChengeScene(type);
        Frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), GameDefine::ToName(type));
        // Exactly one name is expected, so the scene before it must be gone. The persistent scene
        // that holds the services is not in this list.
        EXPECT_EQ(SceneManager::loadedSceneNames(),
                  std::vector<std::string>{std::string(GameDefine::ToName(type))});
    }
    router_->ChengeScene(SceneType::Alphabet);
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Alphabet");
}

// One value lies above the range of scene types and one below it. aso staying null shows that
// LoadAsync turned its value down before starting a load, and the overlay was not left covering
// the hall.
TEST_F(ShellTest, AValueThatIsNoSceneTypeChangesNothing) {
    ToHall();
    router_->ChengeScene(static_cast<SceneType>(42));
    router_->LoadAsync(static_cast<SceneType>(-1));
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    EXPECT_FALSE(Overlay()->activeSelf());
    EXPECT_EQ(router_->aso, nullptr);
}

TEST_F(ShellTest, AsyncDoneBeforeAnyLoadAsyncLeavesTheOverlayAlone) {
    ToHall();
    router_->AsyncDone();
    EXPECT_FALSE(Overlay()->activeSelf());
    // The overlay is opened by hand here. With no load ever started, AsyncDone must leave it open;
    // once a load has been made, the same call closes it, even after that load is done.
    Loading::Instance->OpenLoading();
    router_->AsyncDone();
    EXPECT_TRUE(Overlay()->activeSelf());
    EXPECT_EQ(router_->aso, nullptr);
    Frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    Loading::Instance->CloseLoading();
    EXPECT_FALSE(Loading::Instance->IsOpen());
}

TEST_F(ShellTest, TheZooComesInBehindTheOverlayThroughTheLoadingScene) {
    ToHall();
    router_->LoadAsync(SceneType::zoo);
    EXPECT_TRUE(Overlay()->activeSelf());
    ASSERT_NE(router_->aso, nullptr);
    // The zoo is held back until activation is allowed, which gives the loading scene its turn.
    // One frame later "loading" is the only scene, and within three more the zoo has replaced it.
    EXPECT_FALSE(router_->aso->allowSceneActivation);
    EXPECT_EQ(router_->aso->sceneName(), "zoo");
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "loading");
    EXPECT_EQ(SceneManager::loadedSceneNames(), std::vector<std::string>{"loading"});
    EXPECT_TRUE(Overlay()->activeSelf());
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "zoo");
    EXPECT_EQ(SceneManager::loadedSceneNames(), std::vector<std::string>{"zoo"});
    EXPECT_FALSE(Overlay()->activeSelf()) << "the zoo says it is done when it starts";
    ASSERT_NE(router_->aso, nullptr) << "kept after it completed";
    EXPECT_TRUE(router_->aso->isDone());

    // A second AsyncDone hides the overlay again and does nothing else.
    auto held = router_->aso;
    Loading::Instance->OpenLoading();
    events_.clear();
    router_->AsyncDone();
    EXPECT_FALSE(Overlay()->activeSelf());
    Frames(3);
    EXPECT_EQ(router_->aso, held);
    EXPECT_EQ(SceneManager::loadedSceneNames(), std::vector<std::string>{"zoo"});
    EXPECT_EQ(IndexOf("scene", "zoo"), -1);

    Tap(shell::kBackBtn);
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
}

// A destination that does not call AsyncDone, and makes an object when it starts.
class MakesAnObjectAtStart : public engine::Component {
  public:
    // The object is created without a parent, so the scene it lands in shows which scene was
    // active when Start ran.
    void Start() override { GameObject::Create("made-at-start"); }
};

// This destination never calls AsyncDone, so its activation cannot depend on that call. Only
// hiding the overlay does, which is why the test makes the call itself at the end.
TEST_F(ShellTest, AHeldLoadIsReleasedOnceLoadedAndItsSceneIsTheActiveOne) {
    SceneManager::Register(
        "game2", [] { GameObject::Create("Canvas")->AddComponent<MakesAnObjectAtStart>(); });
    ToHall();
    router_->LoadAsync(SceneType::game2);
    Frames(4);
    EXPECT_EQ(SceneManager::activeSceneName(), "game2");
    EXPECT_EQ(SceneManager::loadedSceneNames(), std::vector<std::string>{"game2"});
    GameObject* made = GameObject::Find("made-at-start");
    ASSERT_NE(made, nullptr);
    // Had the destination started while the loading scene was still the active one, the new object
    // would have belonged to that scene and gone away with it.
    EXPECT_EQ(made->scene()->name(), "game2");
    // The overlay stays until the screen says it is ready.
    EXPECT_TRUE(Overlay()->activeSelf());
    router_->AsyncDone();
    EXPECT_FALSE(Overlay()->activeSelf());
}

TEST_F(ShellTest, TheHallsButtonsRouteWithAClickSoundExceptTheRunnerGame) {
    struct Case {
        const char* button;
        const char* scene;
        bool click;
    };
    ToHall();
    for (const Case& c : {Case{"SchoolBtn", "Alphabet", true}, Case{"ZooBtn", "zoo", true},
                          Case{"ExamBtn", "exam", true}, Case{"TestWordBtn", "petGame", false}}) {
        SCOPED_TRACE(c.button);
        events_.clear();
        Tap(c.button);
        // Four frames are enough for the zoo, which comes in through the loading scene. The other
        // buttons are given the same time.
        Frames(4);
        EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
        auto sounds = Sounds();
        bool clicked = std::any_of(sounds.begin(), sounds.end(), [](const std::string& s) {
            // Tests for a prefix, so a clip whose name begins with "game/click" and goes on counts
            // as a click too.
            return s.rfind("game/click", 0) == 0;
        });
        EXPECT_EQ(clicked, c.click);
        Tap(shell::kBackBtn);
        Frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    }
}

TEST_F(ShellTest, ButtonsAreBigEnoughForSmallFingersAndClearOfTheEdge) {
    ToHall();
    PressBack();
    std::vector<SceneType> screens = {SceneType::hall, SceneType::Alphabet};
    for (SceneType screen : screens) {
        router_->ChengeScene(screen);
        Frames(1);
        for (engine::Scene* s : SceneManager::scenes()) {
            for (const auto& root : s->roots()) {
                for (auto* btn : root->GetComponentsInChildren<engine::Button>(true)) {
                    SCOPED_TRACE(btn->gameObject()->name());
                    engine::Vector2 size = btn->transform()->size();
                    engine::Vector3 c = btn->transform()->position();
                    // Sizes and places are in canvas units, with the origin at the centre of a
                    // 1920 by 1080 screen. A button 160 wide at x = 840 reaches 920, which leaves
                    // 40 to the edge at 960 and just passes. The position is taken as the button's
                    // centre.
                    EXPECT_GE(std::min(size.x, size.y), 160.0f);
                    EXPECT_GE(960 - (std::abs(c.x) + size.x / 2), 40.0f);
                    EXPECT_GE(540 - (std::abs(c.y) + size.y / 2), 40.0f);
                }
            }
        }
    }
}

TEST_F(ShellTest, CloseSelfHidesOrDestroysItsObject) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        GameObject* panel = GameObject::Create("Panel");
        auto* close = panel->AddComponent<CloseSelf>();
        close->DontDeleObj = keep;
        engine::Ref<GameObject> ref(panel);
        close->Click();
        // Destruction shows only after a frame, so the reference is tested after this one. The
        // plain panel pointer may be used below only in the case where the object was kept.
        Frames(1);
        ASSERT_EQ(static_cast<bool>(ref), keep);
        if (keep) {
            EXPECT_FALSE(panel->activeSelf());
        }
    }
}

// Runs the built app as a separate process on an empty data directory and reads its printed trace.
// Four seconds leave one to spare after the hall opens.
TEST(ShellBinaryTest, StartsOnTheLogoOpensTheHallAndWritesNoBlankProgress) {
    fs::path data = Scratch("binary-data");
    fs::remove_all(data);
    fs::create_directories(data);
    fs::path out = Scratch("binary-out.txt");
    // The paths are quoted for the shell because they may hold spaces. Error output goes into the
    // same file, so the checks below read both streams.
    std::string cmd = std::string("\"") + PP_BINARY_DIR +
                      "/pinyin-pets\" --headless --seconds 4 --trace --data-dir \"" +
                      data.string() + "\" > \"" + out.string() + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0.00 scene logo");
    auto hall = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        // The first four characters are the time and the rest must match exactly, so "3.02 scene
        // hall" is accepted and "3.10 scene hall" is not. The length is checked first because
        // substr throws when its start lies past the end.
        return l.size() > 4 && l.rfind("3.0", 0) == 0 && l.substr(4) == " scene hall";
    });
    EXPECT_NE(hall, lines.end());
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find(" save"), std::string::npos) << l;
    }
    // Nothing stored: no store file, or one without the progress key.
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        std::ifstream f(entry.path());
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("pinyin0"), std::string::npos) << entry.path();
    }
    fs::remove_all(data);
    fs::remove(out);
}

}  // namespace
