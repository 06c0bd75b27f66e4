// Heap allocations and time of one steady frame on each screen, headless (arg 0) and with
// drawing on SDL's offscreen window (arg 1): the hall with and without a walking pet, the letter
// chart, a lesson while a letter is being written, and the drag game while an item is dragged;
// the zoo, the exam's front page and the runner game between the rows it lays; the baseline is a
// frame of an empty canvas. A counting operator new gives "allocs_per_frame"; the runner's frames
// in which a letter is picked up, an obstacle hit or a star lands are left out of it and counted
// as "allocs_per_event_frame".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bench/AllocCounter.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/GameSceneManager.h"
#include "game/exam/ExamScene.h"
#include "game/hall/HallLayout.h"
#include "game/hall/StartScene.h"
#include "game/learning/ChartLayout.h"
#include "game/learning/LearnScene.h"
#include "game/learning/LessonLayout.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/PetScene.h"
#include "game/pets/RunnerLayout.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterWrite.h"

namespace {

using namespace engine;

enum Screen { kEmpty, kHallPet, kHall, kChart, kLessonWriting, kDragging, kZoo, kExam, kRunner };

const char* Name(Screen s) {
    switch (s) {
        case kEmpty:
            return "empty canvas";
        case kHallPet:
            return "hall, walking pet";
        case kHall:
            return "hall, no pet";
        case kChart:
            return "chart";
        case kLessonWriting:
            return "lesson, writing";
        case kDragging:
            return "drag game, dragging";
        case kZoo:
            return "zoo, pet on the turntable";
        case kExam:
            return "exam, front page";
        default:
            return "runner, between rows";
    }
}

// Frames of the measurement in which something happened (the runner's pickups, hits and stars
// landing) and their allocations: set by a screen's frame, left out of its steady figure.
long gEventFrames = 0;
long gEventAllocs = 0;

void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Step(Engine::kHeadlessFrame);
}

// Undoes what a screen's set-up registered beyond the engine (a log observer).
std::function<void()> gRemoveObserver;

// Opens the screen on a fresh engine; returns what one benchmark frame does, or an empty
// function when the screen did not open.
std::function<void()> Open(Screen screen, bool sdl) {
    bench_support::OpenScratchSave("pp_bench_steady_", 7);
    Log::SetQuiet(true);
    if (sdl) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Engine::Init(MakeSdlBackend());
        if (!Engine::backend()->Init(1280, 720, "bench")) return {};
    } else {
        Engine::Init(nullptr);
        Engine::backend()->Init(1920, 1080, "bench");
    }
    Resources::SetRoot(PP_DEFAULT_ASSET_DIR);
    Resources::ClearCaches(true);
    const auto step = [] { Engine::Step(Engine::kHeadlessFrame); };
    if (screen == kEmpty) {
        GameObject::Create("Canvas")->AddComponent<Canvas>();
        Frames(2);
        return step;
    }
    bench_support::RegisterShell();
    RegisterHall();
    RegisterChart();
    RegisterLearnScene();
    drag_game::RegisterDragGame();
    zoo::RegisterZoo();
    RegisterExamScene();
    runner::RegisterRunner();
    if (!bench_support::LoadServices()) return {};
    AllGameData& data = DataManager::Instance->MainData;
    switch (screen) {
        case kHallPet:
        case kHall: {
            if (screen == kHallPet) {
                data.PetName.ChangeValue(std::string("puppy"));
                data.PetName.AddKeyValue("puppy", 3);
            }
            for (int id = 1; id <= 10; ++id) data.LetterSprite.StringListAdd(std::to_string(id));
            SceneManager::LoadScene("hall");
            Frames(120);  // the pet is out and walking
            GameObject* canvas = GameObject::Find("Canvas");
            auto* hall = canvas ? canvas->GetComponent<StartScene>() : nullptr;
            if (!hall || (screen == kHallPet && !hall->_pet)) return {};
            return step;
        }
        case kChart:
            SceneManager::LoadScene("Alphabet");
            Frames(60);
            return step;
        case kLessonWriting: {
            LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(41));  // ai
            SceneManager::LoadScene("learn");
            bool writing = false;
            const int id = Log::AddObserver([&writing](std::string_view kind, std::string_view t) {
                if (kind == "sound" && t == "game/write1") writing = true;
            });
            for (int i = 0; i < 60 * 60 && !writing; ++i) step();
            Log::RemoveObserver(id);
            if (!writing) return {};
            Frames(10);
            return step;
        }
        case kDragging: {
            LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(34));
            SceneManager::LoadScene("dragGame");
            Frames(2);
            GameObject* board = GameObject::Find(drag_game::kBoard);
            auto* game = board ? board->GetComponent<DragAlphabetGame>() : nullptr;
            if (!game || game->itemObj.empty()) return {};
            Transform* t = game->transform();
            auto toScreen = [t](Vector2 at) {
                return engine::Screen::CanvasToScreen(
                    t->LocalToWorld().Apply(at + t->rect().center()));
            };
            const Vector2 start = game->itemObj[0]->transform()->anchoredPosition();
            Input::Push({InputEvent::Type::PointerDown, toScreen(start)});
            Frames(1);
            Input::Push({InputEvent::Type::PointerMove, toScreen(start + Vector2(30, 0))});
            Frames(1);
            if (!game->_bDraging) return {};
            return [toScreen, start, k = 0]() mutable {
                const Vector2 to =
                    start + Vector2(static_cast<float>(20 + k % 200), static_cast<float>(k % 50));
                ++k;
                Input::Push({InputEvent::Type::PointerMove, toScreen(to)});
                Engine::Step(Engine::kHeadlessFrame);
            };
        }
        case kZoo: {
            data.PetName.AddKeyValue("puppy", 2);
            data.PetName.AddKeyValue("cow", 5);
            data.PetName.ChangeValue(std::string("cow"));
            data.StarNum.SetIntValue(500);
            SceneManager::LoadScene("hall");
            Engine::RunFor(0.1f);
            GameSceneManager::Instance->LoadAsync(GameDefine::SceneType::zoo);
            Engine::RunFor(1.5f);
            GameObject* canvas = GameObject::Find("Canvas");
            auto* zoo = canvas ? canvas->GetComponent<PetScene>() : nullptr;
            if (!zoo || !zoo->_showPet) return {};
            return step;
        }
        case kExam:
            data.StarNum.SetIntValue(50);
            SceneManager::LoadScene("exam");
            Engine::RunFor(1.0f);
            if (SceneManager::activeSceneName() != "exam") return {};
            return step;
        case kRunner: {
            data.PetName.AddKeyValue("puppy", 1);
            data.PetName.ChangeValue(std::string("puppy"));
            data.AlphabetLearnType.AddKeyValue("单韵母", 80);
            SceneManager::LoadScene("petGame");
            Engine::RunFor(12.0f);
            PetGameScene* game = PetGameScene::Instance.get();
            if (!game || !game->_ready || game->_gameStop || game->_itemList.empty()) return {};
            // The run goes on for ever: the finish moves away before the pet reaches it. A row
            // is laid every kTileSpacing / speed seconds (about 400 frames); the measured
            // frames start just after one, so none of them lays a row.
            Ref<PetGameScene> ref(game);
            auto tilesAt = [ref] {
                float leftmost = 1e9f;
                for (auto& t : ref->bgs)
                    leftmost = std::min(leftmost, t->transform()->localPosition().x);
                return leftmost;
            };
            const float before = tilesAt();
            for (int i = 0; i < 60 * 10 && tilesAt() == before; ++i) step();
            if (tilesAt() == before) return {};
            Frames(2);
            // A frame in which a letter is picked up, an obstacle is hit (both are heard) or a
            // star lands is an event frame, counted apart.
            auto heard = std::make_shared<bool>(false);
            const int observer = Log::AddObserver([heard](std::string_view kind, std::string_view) {
                if (kind == "sound") *heard = true;
            });
            gRemoveObserver = [observer] { Log::RemoveObserver(observer); };
            return [ref, heard] {
                PetGameScene* g = ref.get();
                if (!g) return;
                if (g->metersLeft() < 500) g->MoveRunTo(2000);
                *heard = false;
                const int32_t collected = g->collected(), stars = g->starNum;
                const size_t onTrack = g->_itemList.size(), obstacles = g->_basePetList.size();
                const long before = alloc_counter::gCount.load();
                Engine::Step(Engine::kHeadlessFrame);
                if (*heard || g->collected() != collected || g->starNum != stars ||
                    g->_itemList.size() != onTrack || g->_basePetList.size() != obstacles) {
                    ++gEventFrames;
                    gEventAllocs += alloc_counter::gCount.load() - before;
                }
            };
        }
        default:
            return {};
    }
}

void SteadyFrame(benchmark::State& state) {
    const auto screen = static_cast<Screen>(state.range(0));
    const bool sdl = state.range(1) != 0;
    std::function<void()> frame = Open(screen, sdl);
    if (!frame) {
        state.SkipWithError("the screen did not open");
        if (gRemoveObserver) gRemoveObserver();
        gRemoveObserver = nullptr;
        bench_support::Stop();
        return;
    }
    frame();  // anything the first frame of the measurement sets up
    // The save of the last scene change is on disk before counting starts.
    if (DataManager::Instance) DataManager::Instance->FinishSaves();
    long allocations = 0;
    gEventFrames = gEventAllocs = 0;
    {
        alloc_counter::Scope count;
        for (auto _ : state) frame();
        allocations = count.count();
    }
    state.SetLabel(std::string(Name(screen)) + (sdl ? ", sdl" : ", headless"));
    const long steady = static_cast<long>(state.iterations()) - gEventFrames;
    state.counters["allocs_per_frame"] =
        steady > 0 ? static_cast<double>(allocations - gEventAllocs) / static_cast<double>(steady)
                   : 0;
    if (gEventFrames > 0) {
        state.counters["event_frames"] = static_cast<double>(gEventFrames);
        state.counters["allocs_per_event_frame"] =
            static_cast<double>(gEventAllocs) / static_cast<double>(gEventFrames);
    }
    if (gRemoveObserver) gRemoveObserver();
    gRemoveObserver = nullptr;
    bench_support::Stop();
}
BENCHMARK(SteadyFrame)
    ->ArgsProduct({{kEmpty, kHallPet, kHall, kChart, kLessonWriting, kDragging, kZoo, kExam,
                    kRunner},
                   {0, 1}})
    ->Iterations(150)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
