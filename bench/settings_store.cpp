// Settings store save cost: a store holding a 1 MB string value against a small store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Crypto.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

// A fresh store in its own temporary folder, removed afterwards.
class TempStore {
  public:
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "pp-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) folder_ = tmpl;
        engine::Log::SetQuiet(true);
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(folder_);
    }
    ~TempStore() {
        engine::PlayerPrefs::ResetForTests();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return !folder_.empty(); }

  private:
    fs::path folder_;
};

void SaveAndCount(benchmark::State& state) {
    for (auto _ : state) {
        if (!engine::PlayerPrefs::Save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    const auto bytes = fs::file_size(engine::PlayerPrefs::FilePath());
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Baseline: a handful of small values, as the scoped settings and timers leave them.
void BM_SaveSmallStore(benchmark::State& state) {
    TempStore store;
    if (!store.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::PlayerPrefs::SetInt("GameDifficulty", 3);
    engine::PlayerPrefs::SetString("0-a", "q83vASNFZ4k=");
    engine::PlayerPrefs::SetString("timeItem_0", "eyJUaW1lS2V5IjoiYSJ9");
    engine::PlayerPrefs::SetFloat("volume", 0.75f);
    SaveAndCount(state);
}
BENCHMARK(BM_SaveSmallStore)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A 1 MB Base64 text under one key, the size of a very large progress document.
void BM_SaveStoreWith1MbString(benchmark::State& state) {
    TempStore store;
    if (!store.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string raw(768 * 1024, '\0');
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string value = engine::crypto::Base64Encode(raw);  // 1 MiB of text
    engine::PlayerPrefs::SetString("pinyin0", value);
    engine::PlayerPrefs::SetInt("GameDifficulty", 3);
    SaveAndCount(state);
}
BENCHMARK(BM_SaveStoreWith1MbString)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
