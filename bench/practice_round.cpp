// Choosing a practice round: the five questions of a round picked from the review record
// (due first, then never practised, then the rest), for a record of 5 items (the baseline) and
// of 500; and reading the stored record of that size as the screen does when it opens. The time
// is one round's choice (or one read); the "vs_baseline" counter is the ratio to the 5-item run
// of the same benchmark in this run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/save/PracticeBook.h"

namespace {

using practice::Candidate;
using practice::ItemKey;
using practice::PracticeBook;

// A record of n items: letters in tones 0 to 4, spread over the five boxes and due days, a
// fifth never practised; each item askable by two kinds.
void Make(int n, PracticeBook& book, std::vector<Candidate>& candidates) {
    for (int i = 0; i < n; ++i) {
        const ItemKey item{1 + i / 5, i % 5};
        candidates.push_back({item, i % 3});
        candidates.push_back({item, (i + 1) % 3});
        if (i % 5 == 4) continue;
        for (int k = 0; k < i % practice::kBoxes; ++k) book.Record(item, {true, 0}, i % 17);
        if (i % 7 == 0) book.Record(item, {false, 0}, i % 23);
    }
}

std::map<std::string, double>& Baselines() {
    static std::map<std::string, double> b;
    return b;
}

void Report(benchmark::State& state, const std::string& name, double seconds) {
    const double per = seconds / static_cast<double>(state.iterations());
    if (state.range(0) == 5) Baselines()[name] = per;
    if (Baselines().count(name) && Baselines()[name] > 0) {
        state.counters["vs_baseline"] = per / Baselines()[name];
    }
}

void ChooseRound(benchmark::State& state) {
    PracticeBook book;
    std::vector<Candidate> candidates;
    Make(static_cast<int>(state.range(0)), book, candidates);
    unsigned seed = 1;
    const auto tieBreak = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::set<ItemKey> used;
        int last = -1;
        for (int q = 0; q < 5; ++q) {
            const int pick = practice::PickNext(book, candidates, used, 20, -1, last, tieBreak);
            if (pick < 0) break;
            used.insert(candidates[pick].item);
            last = candidates[pick].kind;
        }
        benchmark::DoNotOptimize(used);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, "choose", total);
}
BENCHMARK(ChooseRound)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

void ReadRecord(benchmark::State& state) {
    PracticeBook book;
    std::vector<Candidate> candidates;
    Make(static_cast<int>(state.range(0)), book, candidates);
    const std::string text = book.ToJson();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PracticeBook read;
        std::string why;
        if (!PracticeBook::FromJson(text, read, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        benchmark::DoNotOptimize(read);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    Report(state, "read", total);
}
BENCHMARK(ReadRecord)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
