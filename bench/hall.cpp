// Frame cost of the hall: one headless frame with the chosen pet walking about and ten collected
// pictures on the board, against the same hall with no pet; and the frame with drawing on SDL's
// offscreen driver.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/hall/HallLayout.h"
#include "game/hall/StartScene.h"
#include "game/save/DataManager.h"

namespace {

using namespace engine;

// The services, a prepared save and the hall, loaded and started; false when the hall could
// not be opened.
bool OpenHall(bool withPet, StartScene*& hall) {
    bench_support::OpenScratchSave("pp_bench_hall_", 5);
    bench_support::RegisterShell();
    RegisterHall();
    if (!bench_support::LoadServices()) return false;
    AllGameData& data = DataManager::Instance->MainData;
    if (withPet) {
        data.PetName.ChangeValue(std::string("puppy"));
        data.PetName.AddKeyValue("puppy", 3);
    }
    for (int id = 1; id <= 10; ++id) data.LetterSprite.StringListAdd(std::to_string(id));
    SceneManager::LoadScene("hall");
    Engine::Step(Engine::kHeadlessFrame);
    Engine::Step(Engine::kHeadlessFrame);
    GameObject* canvas = GameObject::Find("Canvas");
    hall = canvas ? canvas->GetComponent<StartScene>() : nullptr;
    return hall && (!withPet || hall->_pet);
}

// Frames over the walk cycle: the pet stands, sets off and walks; the figure is one frame.
void HallFrame(benchmark::State& state) {
    const bool withPet = state.range(0) != 0;
    Engine::Init(nullptr);
    Engine::backend()->Init(1920, 1080, "bench");
    StartScene* hall = nullptr;
    if (!OpenHall(withPet, hall)) {
        state.SkipWithError("the hall did not open");
        bench_support::Stop();
        return;
    }
    long walking = 0, frames = 0;
    for (auto _ : state) {
        Engine::Step(Engine::kHeadlessFrame);
        walking += hall->walkTween() ? 1 : 0;
        ++frames;
    }
    state.SetLabel(withPet ? "walking pet" : "no pet");
    state.counters["walking"] = frames ? static_cast<double>(walking) / frames : 0;
    bench_support::Stop();
}
BENCHMARK(HallFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same with drawing, on the offscreen window.
void SdlHallFrame(benchmark::State& state) {
    const bool withPet = state.range(0) != 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Init(MakeSdlBackend());
    StartScene* hall = nullptr;
    if (!Engine::backend()->Init(1280, 720, "bench") || !OpenHall(withPet, hall)) {
        state.SkipWithError("no offscreen window or no hall");
        bench_support::Stop();
        return;
    }
    for (auto _ : state) Engine::Step(Engine::kHeadlessFrame);
    state.SetLabel(withPet ? "walking pet" : "no pet");
    bench_support::Stop();
}
BENCHMARK(SdlHallFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
