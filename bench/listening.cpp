// Listening to the child: the pitch of one second of voice through the tracker and the tone
// judge, against a plain pass over the same samples (the baseline in the same run), and the
// heap allocations of listening frame by frame (counted, reported as a counter: none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Microphone.h"
#include "engine/Pitch.h"
#include "engine/PlayerPrefs.h"
#include "game/core/Listening.h"
#include "game/core/ToneJudge.h"

namespace {

// One second of a voice falling from 400 to 250 Hz, at the microphone's rate.
std::vector<float> Voice() {
    std::vector<float> s;
    double phase = 0;
    for (int i = 0; i < engine::Microphone::kRate; ++i) {
        double hz = 400 - 150.0 * i / engine::Microphone::kRate;
        phase += 2 * M_PI * hz / engine::Microphone::kRate;
        s.push_back(static_cast<float>(0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase)));
    }
    return s;
}

// The baseline: the samples' energy, one pass.
void BM_PlainPassOverOneSecond(benchmark::State& state) {
    auto voice = Voice();
    for (auto _ : state) {
        double e = 0;
        for (float x : voice) e += x * x;
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_PlainPassOverOneSecond)->Unit(benchmark::kMicrosecond);

void BM_PitchAndJudgeOfOneSecond(benchmark::State& state) {
    auto voice = Voice();
    engine::PitchTracker tracker(engine::Microphone::kRate, ToneJudge::kMinHz, ToneJudge::kMaxHz);
    std::vector<engine::PitchFrame> frames;
    frames.reserve(256);
    for (auto _ : state) {
        tracker.Reset();
        frames.clear();
        tracker.Feed(voice, frames);
        benchmark::DoNotOptimize(ToneJudge::Judge(frames, 4).matched);
    }
}
BENCHMARK(BM_PitchAndJudgeOfOneSecond)->Unit(benchmark::kMicrosecond);

// Frames of an attempt while the voice arrives: the allocations per frame.
void BM_ListeningFrame(benchmark::State& state) {
    engine::Engine::Init(nullptr);
    engine::PlayerPrefs::SetInt(Listening::kSettingKey, 1);
    engine::Microphone::Get().AllowFedInput(true);
    Listening::Available();
    auto* attempt = engine::GameObject::Create("Host")->AddComponent<ListenAttempt>();
    auto voice = Voice();
    long allocs = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        attempt->Begin(4, 60, nullptr);
        engine::Microphone::Get().Feed(voice, engine::Microphone::kRate);
        engine::Engine::Step(1.0f / 60);
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) {
            const long before = alloc_counter::gCount.load();
            alloc_counter::Scope count;
            engine::Engine::Step(1.0f / 60);
            allocs += alloc_counter::gCount.load() - before;
            ++frames;
        }
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    Listening::ResetForTests();
    engine::Engine::Shutdown();
}
BENCHMARK(BM_ListeningFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
