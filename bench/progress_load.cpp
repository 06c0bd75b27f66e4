// Reading the stored progress at start: deciphering, parsing the document and restoring its
// slots (DecodeStoredProgress), then keeping each exam report's text for later saves, for a
// fresh save with one star (the baseline) and for progress holding 100 and 1000 exam reports.
// The time is one load as the app does it at start; the "decipher_ms", "parse_ms" and "keep_ms"
// counters split it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchReports.h"
#include "game/save/AESEncryption.h"
#include "game/save/AllGameData.h"
#include "game/save/SaveDocument.h"
#include "game/save/StoredProgress.h"

namespace {

using bench_support::MakeReport;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void LoadProgress(benchmark::State& state) {
    const int reports = static_cast<int>(state.range(0));
    AllGameData stored;
    stored.AddAllData();
    stored.StarNum.ChangeValue(1);
    for (int n = 0; n < reports; ++n) stored.ReportList.push_back(MakeReport(n));
    stored.Save();
    const auto text = AESEncryption::Md5Encrypt(SaveDocument::Write(stored));
    if (!text) {
        state.SkipWithError("the progress could not be enciphered");
        return;
    }
    double decipher = 0, parse = 0, keep = 0;
    for (auto _ : state) {
        // Deciphering alone, for the split; not part of the timed load.
        state.PauseTiming();
        const auto t0 = Clock::now();
        const auto plain = AESEncryption::Md5Decrypt(*text, nullptr);
        const auto t1 = Clock::now();
        state.ResumeTiming();
        const auto t1b = Clock::now();
        AllGameData loaded;
        std::string why;
        if (!plain || !DecodeStoredProgress(*text, loaded, why)) {
            state.SkipWithError("the progress could not be read");
            return;
        }
        const auto t2 = Clock::now();
        SaveDocument::KeepReportTexts(loaded);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(loaded);
        decipher += Ms(t0, t1);
        // DecodeStoredProgress deciphers again: its parse is what it takes beyond that.
        parse += Ms(t1b, t2) - Ms(t0, t1);
        keep += Ms(t2, t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["decipher_ms"] = decipher / n;
    state.counters["parse_ms"] = parse / n;
    state.counters["keep_ms"] = keep / n;
}
BENCHMARK(LoadProgress)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
