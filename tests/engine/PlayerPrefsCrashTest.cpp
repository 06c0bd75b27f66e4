// The settings store under SIGKILL: a child process saves in a loop and is killed at random
// moments; after each kill the store reads back whole, as one of the values written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The value saved n-th: large enough that a kill often lands inside the write.
std::string Payload(int32_t n) {
    std::string text = "save " + std::to_string(n) + ":";
    while (text.size() < 48 * 1024) text += static_cast<char>('a' + (n + text.size()) % 26);
    return text;
}

[[noreturn]] void SaveForever(const fs::path& folder) {
    PlayerPrefs::ResetForTests();
    Log::SetQuiet(true);
    if (PlayerPrefs::Open(folder) != PlayerPrefs::OpenResult::Ready) ::_exit(3);
    for (int32_t n = PlayerPrefs::GetInt("n") + 1;; ++n) {
        PlayerPrefs::SetString("pinyin0", Payload(n));
        PlayerPrefs::SetInt("n", n);
        if (!PlayerPrefs::Save()) ::_exit(4);
    }
}

TEST(PlayerPrefsCrashTest, KilledAtRandomMomentsTheStoreIsNeverTornNorLeftWithTemporaryFiles) {
    std::string tmpl = (fs::temp_directory_path() / "pp-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path folder = tmpl;
    Log::SetQuiet(true);
    PlayerPrefs::ResetForTests();

    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> pause(0, 15000);  // microseconds
    constexpr int kKills = 200;
    int32_t last = 0;
    int leftovers = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(folder);
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;

        // The next start: the store reads back as the last value saved before the kill or the
        // one being saved, never torn, never empty, and nothing unfinished stays behind.
        Log::ClearLines();
        ASSERT_EQ(PlayerPrefs::Open(folder), PlayerPrefs::OpenResult::Ready);
        for (const auto& line : Log::Lines()) {
            ASSERT_NE(line.find("removed unfinished save"), std::string::npos) << line;
            ++leftovers;
        }
        EXPECT_FALSE(PlayerPrefs::SavingOff());
        std::vector<std::string> others;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name != buildconfig::SETTINGS_FILE_NAME && name != buildconfig::LOCK_FILE_NAME)
                others.push_back(name);
        }
        EXPECT_TRUE(others.empty()) << others.front();
        const int32_t n = PlayerPrefs::GetInt("n");
        EXPECT_GE(n, last);  // progress never goes back
        if (n > 0) {
            EXPECT_TRUE(PlayerPrefs::GetString("pinyin0") == Payload(n)) << "torn at save " << n;
        } else {
            EXPECT_FALSE(PlayerPrefs::HasKey("pinyin0"));
        }
        last = n;
        PlayerPrefs::ResetForTests();  // the next child takes the folder
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    std::cout << kKills << " kills, " << last << " saves completed, " << leftovers
              << " unfinished saves cleared, " << took.count() << " ms\n";
    EXPECT_GT(last, 0);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace engine
