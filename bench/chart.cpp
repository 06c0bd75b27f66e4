// Letter chart opening cost: building the scene "Alphabet" (layout, 63 tiles coloured by
// progress) and its first frame, from a cold picture pool and from a warm one, with the number
// of glyph pictures each opening had to create.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/ShellLayout.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "game/learning/ChartLayout.h"
#include "tests/game/StandInHall.h"

namespace {

using bench_support::gPicturesCreated;
using bench_support::kFrame;

// A headless app: the services on the generated content, a scratch save, the shell's scenes
// and the chart; nothing is open but the services.
class App {
  public:
    App() {
        bench_support::StartHeadless();
        data_ =
            std::filesystem::temp_directory_path() / ("bench-chart-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_);
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(data_);
        bench_support::RegisterCountingPictures();
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        RegisterChart();
        engine::SceneManager::Register("boot", [] { shell::BuildManagers(); });
        engine::SceneManager::LoadSceneImmediate("boot");
        engine::Engine::Step(kFrame);
        gPicturesCreated = 0;
    }
    ~App() {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        std::filesystem::remove_all(data_);
    }

    // Builds the chart and runs the frame in which its tiles are made.
    static void OpenChart() {
        engine::SceneManager::LoadSceneImmediate("Alphabet");
        engine::Engine::Step(kFrame);
    }
    // Another screen in its place: the chart's pictures go back to the pool.
    static void Leave() {
        engine::SceneManager::LoadSceneImmediate("hall");
        engine::Engine::Step(kFrame);
    }

  private:
    std::filesystem::path data_;
};

void BM_OpenChartColdPool(benchmark::State& state) {
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            App app;
            state.ResumeTiming();
            App::OpenChart();
            state.PauseTiming();
            created = gPicturesCreated;
        }
        state.ResumeTiming();
    }
    state.counters["pictures_created"] = created;
}

void BM_OpenChartWarmPool(benchmark::State& state) {
    App app;
    App::OpenChart();  // fills the pool once
    App::Leave();
    int created = 0;
    for (auto _ : state) {
        gPicturesCreated = 0;
        App::OpenChart();
        state.PauseTiming();
        created = gPicturesCreated;
        App::Leave();
        state.ResumeTiming();
    }
    state.counters["pictures_created"] = created;
}

BENCHMARK(BM_OpenChartColdPool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenChartWarmPool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
