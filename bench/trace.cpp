// The tracing round: judging one stroke of 200 touch points (against a plain nearest-point
// scan of the same points as the baseline), and the heap allocations and time of a frame in
// which the child's finger moves and the ink follows it, headless, against a frame of the
// same round with the finger resting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bench/AllocCounter.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/widgets/StrokeBook.h"
#include "game/widgets/TraceJudge.h"
#include "game/widgets/TraceRound.h"

namespace {

using engine::Vector2;

// The longest stroke of all (e's bar and curve), and a finger's 200 points along it with a
// small wobble.
// Once per program: a quiet headless engine on the generated assets.
void Setup() {
    static const bool done = [] {
        bench_support::StartHeadless();
        trace::StrokeBook::ResetShared();
        return true;
    }();
    (void)done;
}

const trace::Stroke& LongestStroke() {
    static const trace::Stroke longest = [] {
        trace::Stroke best;
        for (const auto& g : trace::StrokeBook::Shared().glyphs()) {
            for (const auto& s : g.strokes) {
                if (s.length() > best.length()) best = s;
            }
        }
        return best;
    }();
    return longest;
}

std::vector<Vector2> FingerPoints(const trace::Stroke& s, int n) {
    std::vector<Vector2> out;
    for (int i = 0; i < n; ++i) {
        float a = s.length() * static_cast<float>(i) / static_cast<float>(n - 1);
        Vector2 d = s.DirectionAt(a);
        float w = 3.0f * std::sin(static_cast<float>(i) * 0.7f);
        out.push_back(s.At(a) + Vector2(-d.y, d.x) * w);
    }
    return out;
}

void BM_JudgeStroke200(benchmark::State& state) {
    Setup();
    const trace::Stroke& s = LongestStroke();
    std::vector<Vector2> points = FingerPoints(s, 200);
    trace::Verdict v = trace::Verdict::Empty;
    long allocs = 0;
    for (auto _ : state) {
        alloc_counter::Scope count;
        v = trace::JudgeStroke(s, points).verdict;
        benchmark::DoNotOptimize(v);
        allocs += count.count();
    }
    if (v != trace::Verdict::Pass) state.SkipWithError(trace::VerdictName(v));
    state.counters["allocs_per_judgement"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["stroke_points"] = static_cast<double>(s.points.size());
}
BENCHMARK(BM_JudgeStroke200)->Unit(benchmark::kMicrosecond);

// Baseline: the distance of each of the 200 points to the nearest segment of the stroke.
void BM_NearestScan200(benchmark::State& state) {
    Setup();
    const trace::Stroke& s = LongestStroke();
    std::vector<Vector2> points = FingerPoints(s, 200);
    for (auto _ : state) {
        float total = 0;
        for (Vector2 p : points) {
            float best = std::numeric_limits<float>::infinity();
            for (size_t i = 0; i + 1 < s.points.size(); ++i) {
                Vector2 a = s.points[i], ab = s.points[i + 1] - a;
                float len2 = ab.x * ab.x + ab.y * ab.y;
                float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2,
                                                0.0f, 1.0f)
                                   : 0.0f;
                best = std::min(best, (a + ab * t - p).Length());
            }
            total += best;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_NearestScan200)->Unit(benchmark::kMicrosecond);

// A frame of a tracing round of "e": arg 1, the finger moves along the stroke (ink follows);
// arg 0, the finger rests. Frames are counted after a second of warming up.
void BM_TraceFrame(benchmark::State& state) {
    Setup();
    const bool moving = state.range(0) == 1;
    bench_support::RegisterCountingPictures();
    engine::GameObject* services = engine::GameObject::Create("services");
    services->AddComponent<AlphabetManeger>();
    engine::Engine::Step(bench_support::kFrame);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    LetterPtr letter = AlphabetManeger::Instance->GetLetter(33);  // e, one long stroke
    TraceRound* round = TraceRound::Open(canvas, letter);
    engine::Engine::Step(bench_support::kFrame);
    const trace::Stroke* s = round->CurrentStroke();
    if (!s) {
        state.SkipWithError("no stroke to trace");
        return;
    }
    using engine::InputEvent;
    engine::Input::Push({InputEvent::Type::PointerDown, round->FrameToScreen(s->At(0))});
    engine::Engine::Step(bench_support::kFrame);
    float along = 0;
    auto move = [&] {
        // Back and forth along the stroke, as a finger that keeps drawing.
        along += 1.5f;
        float a = std::fmod(along, 2 * s->length());
        if (a > s->length()) a = 2 * s->length() - a;
        engine::Input::Push({InputEvent::Type::PointerMove, round->FrameToScreen(s->At(a))});
    };
    for (int i = 0; i < 60; ++i) {
        if (moving) move();
        engine::Engine::Step(bench_support::kFrame);
    }
    // The allocations are counted over 600 frames of their own, outside the timing loop
    // (whose own bookkeeping allocates now and then).
    constexpr int kCounted = 600;
    const size_t piecesBefore = round->inkShown();
    long allocs = 0;
    {
        alloc_counter::Scope count;
        for (int i = 0; i < kCounted; ++i) {
            if (moving) move();
            engine::Engine::Step(bench_support::kFrame);
        }
        allocs = count.count();
    }
    const size_t piecesTaken = round->inkShown() - piecesBefore;
    for (auto _ : state) {
        if (moving) move();
        engine::Engine::Step(bench_support::kFrame);
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / kCounted;
    state.counters["ink_pieces_taken"] = static_cast<double>(piecesTaken);
    engine::Input::Push({InputEvent::Type::PointerUp, round->FrameToScreen(s->At(0))});
    engine::GameObject::Destroy(canvas);
    engine::GameObject::Destroy(services);
    engine::Engine::Step(bench_support::kFrame);
}
BENCHMARK(BM_TraceFrame)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
