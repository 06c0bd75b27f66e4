// Heap allocations and time of one steady frame on each screen, headless (arg 0) and with
// drawing on SDL's offscreen window (arg 1): the hall with and without a walking pet, the letter
// chart, a lesson while a letter is being written, and the drag game while an item is dragged;
// the baseline is a frame of an empty canvas. A counting operator new gives "allocs_per_frame".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <functional>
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
#include "game/exam/ExamScene.h"
#include "game/learning/ChartLayout.h"
#include "game/learning/LearnScene.h"
#include "game/learning/LessonLayout.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/PetScene.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"
#include "game/shell/GameSceneManager.h"
#include "game/shell/HallLayout.h"
#include "game/shell/StartScene.h"
#include "game/widgets/LetterWrite.h"

namespace {

using namespace engine;

enum Screen { kEmpty, kHallPet, kHall, kChart, kLessonWriting, kDragging, kZoo, kExam };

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
        default:
            return "exam, front page";
    }
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Step(Engine::kHeadlessFrame);
}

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
        bench_support::Stop();
        return;
    }
    frame();  // anything the first frame of the measurement sets up
    // The save of the last scene change is on disk before counting starts.
    if (DataManager::Instance) DataManager::Instance->FinishSaves();
    long allocations = 0;
    {
        alloc_counter::Scope count;
        for (auto _ : state) frame();
        allocations = count.count();
    }
    state.SetLabel(std::string(Name(screen)) + (sdl ? ", sdl" : ", headless"));
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    bench_support::Stop();
}
BENCHMARK(SteadyFrame)
    ->ArgsProduct({{kEmpty, kHallPet, kHall, kChart, kLessonWriting, kDragging, kZoo, kExam},
                   {0, 1}})
    ->Iterations(150)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
