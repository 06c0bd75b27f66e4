// Main-thread cost of a scene change with the progress save in front of it: the same change with
// saving turned off (the baseline), a fresh save with one star, and progress holding 100 and 1000
// stored exam reports. Each figure is the route call plus the frame that brings the new scene in
// (the "worst_ms" counter is the slowest of them), and, for "on_disk", the wait until the save is
// on disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchReports.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "game/core/GameSceneManager.h"
#include "game/save/AESEncryption.h"
#include "game/save/DataManager.h"
#include "game/save/SaveDocument.h"

namespace {

using bench_support::MakeReport;

using namespace engine;

// The services on a scratch save that an earlier run left with `reports` exam reports, and two
// empty screens to route between.
bool OpenApp(int reports) {
    bench_support::StartHeadless();
    bench_support::OpenScratchSave("pp_bench_scene_save_", 3);
    if (reports > 0) {
        AllGameData stored;
        stored.AddAllData();
        stored.StarNum.ChangeValue(1);
        for (int n = 0; n < reports; ++n) stored.ReportList.push_back(MakeReport(n));
        stored.Save();
        const auto text = AESEncryption::Md5Encrypt(SaveDocument::Write(stored));
        if (!text) return false;
        PlayerPrefs::SetString("pinyin0", *text);
        if (!PlayerPrefs::Save()) return false;
    }
    SceneManager::Register("hall", [] {});
    SceneManager::Register("Alphabet", [] {});
    if (!bench_support::LoadServices() || !GameSceneManager::Instance) return false;
    AllGameData& data = DataManager::Instance->MainData;
    if (data.ReportList.size() != static_cast<size_t>(std::max(reports, 0))) return false;
    if (reports < 0) DataManager::Instance->loadData = false;  // saving off
    data.StarNum.ChangeValue(1);
    return true;
}

// With untilOnDisk the figure also holds the wait for the writer thread to put the save on disk;
// without it the writer finishes outside the timed part, so that every change enciphers and writes
// a whole new document rather than one that a later change replaces.
void SceneChange(benchmark::State& state, bool untilOnDisk) {
    const int reports = static_cast<int>(state.range(0));
    if (!OpenApp(reports)) {
        state.SkipWithError("the services did not start");
        bench_support::Stop();
        return;
    }
    bool toChart = true;
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DataManager::Instance->MainData.StarNum.ChangeValue(1);
        GameSceneManager::Instance->ChengeScene(toChart ? GameDefine::SceneType::Alphabet
                                                        : GameDefine::SceneType::hall);
        Engine::Step(Engine::kHeadlessFrame);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
        toChart = !toChart;
        if (untilOnDisk) {
            DataManager::Instance->FinishSaves();
        } else {
            state.PauseTiming();
            DataManager::Instance->FinishSaves();
            state.ResumeTiming();
        }
    }
    state.SetLabel(reports < 0 ? "no save" : std::to_string(reports) + " reports");
    state.counters["worst_ms"] = worst;
    bench_support::Stop();
}
// A fixed count: the untimed wait for the disk would otherwise set the pace.
BENCHMARK_CAPTURE(SceneChange, frame, false)
    ->Iterations(40)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneChange, on_disk, true)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
