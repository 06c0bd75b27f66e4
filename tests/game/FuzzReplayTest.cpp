// Every committed fuzz input (the seed corpora and the inputs that once broke a target) runs
// through its target in the ordinary suite, so a fault a fuzzer found stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "game/save/AESEncryption.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

// Replays stored fuzz inputs by handing each file's raw bytes to one target function. Replay asks
// Inputs for the file list and Bytes for the contents, then calls the body once per file under a
// trace that names the file. An absent folder is skipped, but a target with no files at all fails,
// so a wrong target name cannot pass as an empty run. Sorting matters because directory iteration
// has no set order.
std::vector<fs::path> Inputs(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* set : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(PP_SOURCE_DIR) / "tests" / "fuzz" / set / target;
        if (!fs::is_directory(folder)) continue;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Replay(const std::string& target, void (*body)(const uint8_t*, size_t)) {
    const auto files = Inputs(target);
    ASSERT_FALSE(files.empty()) << "no committed inputs for " << target;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string data = Bytes(file);
        body(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
}

TEST(FuzzReplayTest, SaveDecoderInputs) {
    Replay("save_decoder", fuzz::SaveDecoder);
    // The stored seeds stay real stored values, so the fuzzer starts past the cipher.
    for (const auto& file : Inputs("save_decoder")) {
        const std::string data = Bytes(file);
        // A prefix match on the file name picks the stored seeds. Their first byte is dropped
        // before decryption, so such a file must hold at least one byte: substr(1) throws on an
        // empty view.
        if (file.filename().string().rfind("stored-some", 0) == 0 ||
            file.filename().string().rfind("stored-after", 0) == 0) {
            EXPECT_TRUE(AESEncryption::Md5Decrypt(std::string_view(data).substr(1)).has_value())
                << file;
        }
    }
}

TEST(FuzzReplayTest, ContentLoaderInputs) {
    Replay("content_loader", fuzz::ContentLoader);
}

TEST(FuzzReplayTest, StoreFileInputs) {
    Replay("store_file", fuzz::StoreFile);
    engine::PlayerPrefs::ResetForTests();
}

TEST(FuzzReplayTest, ProgressConsumerInputs) {
    Replay("progress_consumers", fuzz::ProgressConsumers);
    // The engine goes down before the prefs are reset, the same order as in GameWorld::TearDown.
    engine::Engine::Shutdown();
    engine::PlayerPrefs::ResetForTests();
}

TEST(FuzzReplayTest, BackupFileInputs) {
    Replay("backup_file", fuzz::BackupFile);
    engine::PlayerPrefs::ResetForTests();
}

TEST(FuzzReplayTest, PlayScriptInputs) {
    Replay("play_script", fuzz::PlayScriptText);
}

TEST(FuzzReplayTest, CommandLineInputs) {
    Replay("command_line", fuzz::CommandLine);
}

}  // namespace
