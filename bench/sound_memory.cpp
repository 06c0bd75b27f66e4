// Memory left behind by sounds: heap in use after playing ten clips against after playing every
// clip of the generated assets once, on SDL's offscreen window and dummy sound driver.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "game/core/SoundManager.h"

namespace {

using namespace engine;

double HeapMiB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Every sound name of the generated assets, in a fixed order.
std::vector<std::string> AllClipNames() {
    const std::filesystem::path root = std::filesystem::path(PP_DEFAULT_ASSET_DIR) / "audio";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".wav") continue;
        std::string name = std::filesystem::relative(e.path(), root).replace_extension().string();
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Plays the first `count` clips (all of them for 0) one after another, a few frames apart, then
// stops everything and lets two frames pass; the figure is the heap that is still in use.
void PlayClips(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Init(MakeSdlBackend());
    if (!Engine::backend()->Init(640, 360, "bench")) {
        state.SkipWithError("no offscreen window");
        return;
    }
    Resources::SetRoot(PP_DEFAULT_ASSET_DIR);
    Resources::ClearCaches(true);
    bench_support::OpenScratchSave("pp_bench_sound_", 1);
    bench_support::RegisterShell();
    if (!bench_support::LoadServices() || !SoundManager::Instance) {
        state.SkipWithError("the services did not start");
        bench_support::Stop();
        return;
    }
    std::vector<std::string> names = AllClipNames();
    const size_t count = state.range(0) == 0 ? names.size() : static_cast<size_t>(state.range(0));
    names.resize(std::min(count, names.size()));
    const double before = HeapMiB();
    double after = before;
    for (auto _ : state) {
        for (const std::string& name : names) {
            SoundManager::Instance->PlayAudio(name);
            for (int i = 0; i < 3; ++i) Engine::Step(Engine::kHeadlessFrame);
        }
        SoundManager::Instance->StopAllAudio();
        Engine::Step(Engine::kHeadlessFrame);
        Engine::Step(Engine::kHeadlessFrame);
        after = HeapMiB();
    }
    state.SetLabel(std::to_string(names.size()) + " clips");
    state.counters["heap_growth_MiB"] = after - before;
    state.counters["heap_MiB"] = after;
    bench_support::Stop();
}
BENCHMARK(PlayClips)->Arg(10)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
