// Frame cost of the runner game: one headless frame of a run with a full track (tiles, rows of
// letters, obstacles walking, the pet running), against the baseline of a frame with an empty
// canvas; and the heap allocations of each frame once the pool is warm, counted through the
// global allocation operators.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/AllocCounter.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/RunnerLayout.h"
#include "game/save/DataManager.h"

namespace {

using namespace engine;

void Init() {
    bench_support::OpenScratchSave("pp_bench_runner_", 3);
    Engine::Init(nullptr);
    Engine::backend()->Init(1920, 1080, "bench");
}

// The runner with the puppy and the finals, run past its countdown and its first rows.
PetGameScene* OpenRun() {
    bench_support::RegisterShell();
    runner::RegisterRunner();
    if (!bench_support::LoadServices()) return nullptr;
    AllGameData& save = DataManager::Instance->MainData;
    save.PetName.AddKeyValue("puppy", 1);
    save.PetName.ChangeValue(std::string("puppy"));
    save.AlphabetLearnType.AddKeyValue("单韵母", 80);
    SceneManager::LoadScene("petGame");
    Engine::RunFor(12.0f);
    return PetGameScene::Instance.get();
}

// Keeps the run going for ever: the finish moves away before the pet reaches it.
void KeepRunning(PetGameScene* game) {
    if (game->metersLeft() < 500) game->MoveRunTo(2000);
}

void EmptyCanvasFrame(benchmark::State& state) {
    Init();
    GameObject::Create("Canvas")->AddComponent<Canvas>();
    Engine::Step(Engine::kHeadlessFrame);
    for (auto _ : state) Engine::Step(Engine::kHeadlessFrame);
    bench_support::Stop();
}
BENCHMARK(EmptyCanvasFrame)->Unit(benchmark::kMicrosecond);

// A frame of the run. Counters: the allocations of an average frame, of the frames that lay
// no new row (the pool warm), and of the frames that do (new letter tiles are made there).
void RunnerFrame(benchmark::State& state) {
    Init();
    PetGameScene* game = OpenRun();
    if (!game || !game->_ready || game->_gameStop || game->_itemList.empty()) {
        state.SkipWithError("the run did not start");
        bench_support::Stop();
        return;
    }
    long frames = 0, plainFrames = 0, plainAllocs = 0, rowFrames = 0, rowAllocs = 0, total = 0;
    for (auto _ : state) {
        KeepRunning(game);
        size_t tiles = game->_itemList.size() + game->_basePetList.size();
        float leftmost = 1e9f;
        for (auto& t : game->bgs) leftmost = std::min(leftmost, t->transform()->localPosition().x);
        long allocations = 0;
        {
            alloc_counter::Scope counting;
            Engine::Step(Engine::kHeadlessFrame);
            allocations = counting.count();
        }
        float after = 1e9f;
        for (auto& t : game->bgs) after = std::min(after, t->transform()->localPosition().x);
        bool newRow =
            after != leftmost || game->_itemList.size() + game->_basePetList.size() > tiles;
        ++frames;
        total += allocations;
        if (newRow) {
            ++rowFrames;
            rowAllocs += allocations;
        } else {
            ++plainFrames;
            plainAllocs += allocations;
        }
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(total) / frames : 0;
    state.counters["allocs_plain_frame"] =
        plainFrames ? static_cast<double>(plainAllocs) / plainFrames : 0;
    state.counters["allocs_row_frame"] = rowFrames ? static_cast<double>(rowAllocs) / rowFrames : 0;
    state.counters["items"] = static_cast<double>(game->_itemList.size());
    bench_support::Stop();
}
BENCHMARK(RunnerFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
