// Settings store save cost: a store holding a 1 MB string value against a small store.
//
// Open cost: a store holding 2.5 MB of stored progress, as the store writes it (read directly)
// against the same values in another JSON layout (read through the JSON library), and a store
// with a few small values.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

// Fills a store folder with the given values, as a save writes them, and returns the file's text.
std::string StoredText(const fs::path& folder, bool withProgress) {
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(folder);
    if (withProgress) {
        std::string raw(1875 * 1024, '\0');
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>((i * 2654435761u) >> 13);
        engine::PlayerPrefs::SetString("pinyin0", engine::crypto::Base64Encode(raw));
    }
    engine::PlayerPrefs::SetInt("parents.music", 1);
    engine::PlayerPrefs::SetInt("parents.playSeconds", 1234);
    engine::PlayerPrefs::SetString("parents.playDay", "2026-12-25");
    engine::PlayerPrefs::SetString("practice", R"({"book":[{"word":"mā","seen":3}]})");
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::ResetForTests();
    std::ifstream in(folder / "settings.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens the store in folder again and again; the values are read whole each time.
void OpenAgain(benchmark::State& state, const fs::path& folder) {
    for (auto _ : state) {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(folder);
        if (engine::PlayerPrefs::GetInt("parents.playSeconds") != 1234) {
            state.SkipWithError("the store was not read");
            break;
        }
    }
    engine::PlayerPrefs::ResetForTests();
}

void BM_OpenStoreAsWritten(benchmark::State& state) {
    const bool progress = state.range(0) != 0;
    const fs::path folder =
        fs::temp_directory_path() / ("pp-bench-open-" + std::to_string(getpid()));
    fs::create_directories(folder);
    StoredText(folder, progress);
    OpenAgain(state, folder);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder / "settings.json"));
    fs::remove_all(folder);
}
BENCHMARK(BM_OpenStoreAsWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same values in compact JSON, which only the JSON library reads.
void BM_OpenStoreOtherLayout(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("pp-bench-open-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string text = StoredText(folder, true);
    std::ofstream(folder / "settings.json", std::ios::binary | std::ios::trunc)
        << nlohmann::ordered_json::parse(text).dump();
    OpenAgain(state, folder);
    fs::remove_all(folder);
}
BENCHMARK(BM_OpenStoreOtherLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
