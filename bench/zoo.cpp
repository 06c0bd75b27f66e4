// Frame cost of the zoo: one headless frame with the ten grid pets and a pet turning on the
// turntable, against a frame of an empty canvas in the same run; each counts the heap
// allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocCounter.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/core/GameSceneManager.h"
#include "game/hall/HallLayout.h"
#include "game/pets/PetScene.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"

namespace {

using namespace engine;

// The services and a save with two owned pets; then the zoo through the hall, as a child
// opens it, with the chosen pet on the turntable. Null when it did not open.
PetScene* OpenZoo() {
    bench_support::OpenScratchSave("pp_bench_zoo_", 9);
    bench_support::RegisterShell();
    RegisterHall();
    zoo::RegisterZoo();
    if (!bench_support::LoadServices()) return nullptr;
    AllGameData& data = DataManager::Instance->MainData;
    data.PetName.AddKeyValue("puppy", 2);
    data.PetName.AddKeyValue("cow", 5);
    data.PetName.ChangeValue(std::string("cow"));
    data.StarNum.SetIntValue(500);
    SceneManager::LoadScene("hall");
    Engine::RunFor(0.1f);
    GameSceneManager::Instance->LoadAsync(GameDefine::SceneType::zoo);
    Engine::RunFor(0.5f);
    GameObject* canvas = GameObject::Find("Canvas");
    PetScene* zoo = canvas ? canvas->GetComponent<PetScene>() : nullptr;
    return zoo && zoo->_showPet ? zoo : nullptr;
}

// A scene of one empty canvas: the frame loop's own cost.
bool OpenEmpty() {
    bench_support::OpenScratchSave("pp_bench_zoo_empty_", 9);
    bench_support::RegisterShell();
    if (!bench_support::LoadServices()) return false;
    SceneManager::Register("empty", [] { GameObject::Create("Canvas"); });
    SceneManager::LoadScene("empty");
    Engine::RunFor(0.5f);
    return SceneManager::activeSceneName() == "empty";
}

void Measure(benchmark::State& state) {
    // A second of frames first, so that caches and pools are warm.
    Engine::RunFor(1.0f);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        alloc_counter::Scope counting;
        Engine::Step(Engine::kHeadlessFrame);
        allocations += counting.count();
        ++frames;
    }
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / frames : 0;
}

void ZooFrame(benchmark::State& state) {
    bench_support::StartHeadless();
    if (!OpenZoo()) {
        state.SkipWithError("the zoo did not open");
        bench_support::Stop();
        return;
    }
    Measure(state);
    state.SetLabel("ten grid pets, one turning");
    bench_support::Stop();
}
BENCHMARK(ZooFrame)->Unit(benchmark::kMicrosecond);

void EmptyCanvasFrame(benchmark::State& state) {
    bench_support::StartHeadless();
    if (!OpenEmpty()) {
        state.SkipWithError("the empty scene did not open");
        bench_support::Stop();
        return;
    }
    Measure(state);
    state.SetLabel("baseline");
    bench_support::Stop();
}
BENCHMARK(EmptyCanvasFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
