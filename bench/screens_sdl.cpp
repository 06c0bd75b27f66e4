// The SDL backend on the offscreen video driver (its software renderer) across screens.
//
// StillFrame: one frame of the letter chart sitting still, drawn and shown every frame (arg 0,
// the baseline: each frame asks to be drawn again) against the frame loop as it runs (arg 1: a
// frame that looks like the last one shown is neither drawn nor shown). "shown_per_frame"
// counts the frames that were shown.
//
// ScreenTour: the resident memory the process has taken on after opening every screen once
// (the hall, the letter chart, a lesson, the drag game, the zoo, the exam, the runner game) and
// coming back to the hall, over the same process before the tour (the services and an empty
// canvas drawn), in "tour_mib". Each screen runs for four seconds. "driver_mib" is what a few
// frames of one picture and one panel add to that empty process: the renderer's own working
// memory, which any program that draws has; "tour_over_drawn_mib" is the tour over that.
//
// SDL_VIDEODRIVER and SDL_RENDER_DRIVER, when set, choose the window and renderer (x11 and
// opengl with a display: a window on the GL driver). SDL's offscreen driver on OpenGL is not a
// fair place for this: nothing there ever makes the GL driver finish its frames, which then
// pile up (hundreds of MiB).
//
// HallFirstFrame: the longest of the hall's first ten frames (the time is that frame's), the
// hall opened from an empty screen (arg 0: its pictures are decoded in its first frame) or from
// the start screen once its three seconds are over (arg 1: the start screen has had the hall's
// pictures decoded while it showed).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/GameSceneManager.h"
#include "game/core/LayoutKit.h"
#include "game/exam/ExamScene.h"
#include "game/hall/HallLayout.h"
#include "game/learning/ChartLayout.h"
#include "game/learning/LessonLayout.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/RunnerLayout.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterWrite.h"
#include "tests/engine/ResidentMemory.h"

namespace {

using namespace engine;

void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Step(Engine::kHeadlessFrame);
}

bool Open() {
    bench_support::OpenScratchSave("pp_bench_screens_sdl_", 7);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    Engine::Init(MakeSdlBackend());
    if (!Engine::backend()->Init(1280, 720, "bench")) return false;
    Resources::SetRoot(PP_DEFAULT_ASSET_DIR);
    Resources::ClearCaches(true);
    bench_support::RegisterShell();
    RegisterHall();
    RegisterChart();
    RegisterLearnScene();
    drag_game::RegisterDragGame();
    zoo::RegisterZoo();
    RegisterExamScene();
    runner::RegisterRunner();
    if (!bench_support::LoadServices()) return false;
    AllGameData& data = DataManager::Instance->MainData;
    data.PetName.ChangeValue(std::string("puppy"));
    data.PetName.AddKeyValue("puppy", 3);
    data.AlphabetLearnType.AddKeyValue("单韵母", 80);
    data.StarNum.SetIntValue(500);
    for (int id = 1; id <= 10; ++id) data.LetterSprite.StringListAdd(std::to_string(id));
    return true;
}

void StillFrame(benchmark::State& state) {
    const bool asRun = state.range(0) == 1;
    if (!Open()) {
        state.SkipWithError("no offscreen window");
        bench_support::Stop();
        return;
    }
    SceneManager::LoadScene("Alphabet");
    Frames(120);
    Backend* backend = Engine::backend();
    const uint64_t shownBefore = backend->framesShown();
    long frames = 0;
    for (auto _ : state) {
        if (!asRun) backend->RequestRedraw();
        Engine::Step(Engine::kHeadlessFrame);
        ++frames;
    }
    state.SetLabel(asRun ? "as run" : "drawn every frame");
    state.counters["shown_per_frame"] =
        frames ? static_cast<double>(backend->framesShown() - shownBefore) / frames : 0;
    bench_support::Stop();
}
BENCHMARK(StillFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void ScreenTour(benchmark::State& state) {
    for (auto _ : state) {
        if (!Open()) {
            state.SkipWithError("no offscreen window");
            break;
        }
        GameObject* empty = GameObject::Create("Canvas");
        empty->AddComponent<Canvas>();
        Frames(10);
        const double before = resident::Mib();
        // The renderer's working memory: a picture and a panel drawn for a few frames.
        {
            GameObject* picture = GameObject::Create("Picture", empty);
            picture->transform()->SetSizeDelta({400, 400});
            auto sprite = std::make_shared<Sprite>();
            sprite->path = "bench/picture";
            sprite->texture = Resources::MakeTexture("bench/picture", 64, 64,
                                                     std::vector<unsigned char>(64 * 64 * 4, 200));
            picture->AddComponent<Image>()->sprite = sprite;
            layout::MakePanel(empty, "Panel", {500, 0}, {300, 300}, Color::Bytes(90, 160, 60));
            for (int i = 0; i < 10; ++i) {
                picture->transform()->SetAnchoredPosition({static_cast<float>(i * 10), 0});
                Engine::Step(Engine::kHeadlessFrame);
            }
        }
        const double drawn = resident::Mib();
        for (const char* scene :
             {"hall", "Alphabet", "learn", "dragGame", "zoo", "exam", "petGame", "hall"}) {
            if (std::string(scene) == "learn" || std::string(scene) == "dragGame") {
                LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(34));
            }
            SceneManager::LoadScene(scene);
            Frames(240);
        }
        const double after = resident::Mib();
        state.counters["tour_mib"] = after - before;
        state.counters["driver_mib"] = drawn - before;
        state.counters["tour_over_drawn_mib"] = after - drawn;
        bench_support::Stop();
    }
}
BENCHMARK(ScreenTour)->Iterations(1)->Unit(benchmark::kMillisecond);

void HallFirstFrame(benchmark::State& state) {
    const bool afterLogo = state.range(0) == 1;
    double total = 0;
    for (auto _ : state) {
        if (!Open()) {
            state.SkipWithError("no offscreen window");
            break;
        }
        if (afterLogo) {
            SceneManager::LoadScene("logo");
        } else {
            GameObject::Create("Canvas")->AddComponent<Canvas>();
            Frames(10);
            GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
        }
        double worst = 0;
        int hallFrames = 0;
        for (int i = 0; i < 600 && hallFrames < 10; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Engine::Step(Engine::kHeadlessFrame);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (SceneManager::activeSceneName() != "hall") continue;
            ++hallFrames;
            worst = std::max(worst, ms);
        }
        if (hallFrames < 10) {
            state.SkipWithError("the hall did not open");
            break;
        }
        state.SetIterationTime(worst / 1000.0);
        total += worst;
        bench_support::Stop();
    }
    state.SetLabel(afterLogo ? "after the start screen" : "from an empty screen");
    state.counters["worst_ms"] = state.iterations() ? total / state.iterations() : 0;
}
BENCHMARK(HallFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
