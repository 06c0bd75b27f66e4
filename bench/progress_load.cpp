// Reading the stored progress at start: deciphering, parsing the document and restoring its
// slots (DecodeStoredProgress), then keeping each exam report's text for later saves, for a
// fresh save with one star (the baseline) and for progress holding 100 and 1000 exam reports.
// The time is one load as the app does it at start; the "decipher_ms", "parse_ms" and "keep_ms"
// counters split it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "game/save/AESEncryption.h"
#include "game/save/AllGameData.h"
#include "game/save/SaveDocument.h"
#include "game/save/StoredProgress.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

LetterPtr MakeLetter(int id) {
    auto l = std::make_shared<Letter>();
    l->letterType = static_cast<GameDefine::LetterType>(id % 3);
    l->id = id;
    l->letter = "a" + std::to_string(id % 7);
    l->sprite = {std::to_string(id % 30 + 1), std::to_string((id + 7) % 30 + 1)};
    l->audio = l->letter;
    l->pitch = id % 5;
    l->pitchPos = 1;
    return l;
}

WordPtr MakeWord(int id) {
    auto w = std::make_shared<Word>();
    w->id = id;
    w->word = "\xE7\x88\xB1\xE5\xA3\xB0";  // two Chinese characters
    w->letter = {std::to_string(id % 63 + 1), std::to_string((id + 5) % 63 + 1)};
    w->audio = "ai4";
    w->pitch = 4;
    return w;
}

// An exam of ten questions, as the exam screens store them.
ExamReportData MakeReport(int n) {
    ExamReportData r;
    r.examTime = "2026/12/" + std::to_string(n % 28 + 1) + " 10:30";
    r.grade = (n % 11) * 10;
    for (int i = 0; i < 10; ++i) {
        ExamData q;
        q.examType = i % 3;
        q.letter = MakeLetter(n + i);
        q.word = MakeWord(n + i);
        q.wordTip = MakeLetter(n + i + 1);
        q.pitch = i % 5;
        q.answerLetter = q.letter;
        q.answerWord = q.word;
        q.answerPitch = q.pitch;
        for (int k = 0; k < 4; ++k) q.paramLetter.push_back(MakeLetter(n + i + k));
        for (int k = 0; k < 3; ++k) q.paramWord.push_back(MakeWord(n + i + k));
        q.result = i % 2;
        r.exam.push_back(std::move(q));
    }
    return r;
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
