// Tests of the settings store: typed round trips, atomic saving, unreadable files, folders.
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pp-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        Log::SetQuiet(true);
        Log::ClearLines();
        PlayerPrefs::ResetForTests();
    }
    void TearDown() override {
        PlayerPrefs::ResetForTests();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path StoreFile() const { return root_ / buildconfig::SETTINGS_FILE_NAME; }

    // Drops the in-memory store and reads the folder again, as a new run of the app would.
    void Reload() {
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(root_);
    }

    fs::path root_;
};

TEST_F(PlayerPrefsTest, EveryValueRoundTripsExactlyAcrossAFreshLoad) {
    PlayerPrefs::Open(root_);
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"pinyin0", "q83vASNFZ4k+/w=="},
        {"empty", ""},
        {"汉字", "声母 ā á ǎ à \"quoted\" \\ \t\n"},
        {"nul", std::string("a\0b", 3)},
        {"latin1", "caf\xe9"},          // not UTF-8
        {"surrogate", "\xed\xa0\x80"},  // UTF-8 form of a lone surrogate
        {std::string("key\xff", 4), "value of a non-UTF-8 key"},
    };
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0},
        {"neg", -1},
        {"min", std::numeric_limits<int32_t>::min()},
        {"max", std::numeric_limits<int32_t>::max()}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"negzero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"third", 1.0f / 3.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"neginf", -std::numeric_limits<float>::infinity()},
    };
    for (const auto& [k, v] : strings) PlayerPrefs::SetString(k, v);
    for (const auto& [k, v] : ints) PlayerPrefs::SetInt(k, v);
    for (const auto& [k, v] : floats) PlayerPrefs::SetFloat(k, v);
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(PlayerPrefs::Save());

    // The file is well-formed JSON and the save left nothing else behind.
    EXPECT_FALSE(nlohmann::json::parse(ReadFile(StoreFile()), nullptr, false).is_discarded());
    EXPECT_EQ(Names(root_), std::vector<std::string>{buildconfig::SETTINGS_FILE_NAME});

    Reload();
    for (const auto& [k, v] : strings) {
        EXPECT_TRUE(PlayerPrefs::HasKey(k)) << k;
        EXPECT_EQ(PlayerPrefs::GetString(k, "fallback"), v) << k;
    }
    for (const auto& [k, v] : ints) EXPECT_EQ(PlayerPrefs::GetInt(k, 7), v) << k;
    for (const auto& [k, v] : floats) {
        EXPECT_EQ(std::bit_cast<uint32_t>(PlayerPrefs::GetFloat(k, 7.0f)),
                  std::bit_cast<uint32_t>(v))
            << k;
    }
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 7.0f)));
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(PlayerPrefsTest, KeepsTypesAndDeletesAcrossSaves) {
    PlayerPrefs::Open(root_);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("a", "none"), "none");
    PlayerPrefs::SetString("a", "5");
    PlayerPrefs::SetInt("b", 5);
    PlayerPrefs::SetFloat("c", 5.5f);
    // A value read with another type than it was stored with gives the fallback.
    EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("b", "x"), "x");
    EXPECT_EQ(PlayerPrefs::GetInt("c", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("b", -1.0f), -1.0f);
    PlayerPrefs::SetInt("a", 9);  // a new type replaces the old value
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 9);
    EXPECT_EQ(PlayerPrefs::GetString("a", "x"), "x");
    PlayerPrefs::DeleteKey("c");
    ASSERT_TRUE(PlayerPrefs::Save());

    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 5);
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, SavingBeforeAnyReadKeepsTheStoredValues) {
    ScopedEnv xdg("XDG_DATA_HOME", root_.c_str());
    const fs::path folder = root_ / buildconfig::DATA_FOLDER_NAME;
    PlayerPrefs::Open(folder);
    PlayerPrefs::SetString("pinyin0", "progress");
    ASSERT_TRUE(PlayerPrefs::Save());

    // A later run whose first call is a save keeps the file as it was.
    PlayerPrefs::ResetForTests();
    ASSERT_TRUE(PlayerPrefs::Save());
    // One that only writes (no Open, nothing read first) adds to the file.
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("GameDifficulty", 2);
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(folder);
    EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), "progress");
    EXPECT_EQ(PlayerPrefs::GetInt("GameDifficulty"), 2);
}

TEST_F(PlayerPrefsTest, FailureBeforeTheRenameLeavesTheOldFileIntactAndLoadable) {
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetString("pinyin0", "old progress");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string oldBytes = ReadFile(StoreFile());

    std::string tempSeen;
    PlayerPrefs::SetFaultHookForTests([&](PlayerPrefs::SaveStage stage) {
        if (stage != PlayerPrefs::SaveStage::TempWritten) return true;
        // At this point the whole new store sits in a temporary file beside the old one.
        for (const auto& name : Names(root_)) {
            if (name != buildconfig::SETTINGS_FILE_NAME) tempSeen = ReadFile(root_ / name);
        }
        return false;
    });
    PlayerPrefs::SetString("pinyin0", "new progress");
    Log::ClearLines();
    EXPECT_FALSE(PlayerPrefs::Save());

    EXPECT_NE(tempSeen.find("new progress"), std::string::npos);
    EXPECT_EQ(ReadFile(StoreFile()), oldBytes);
    EXPECT_EQ(Names(root_), std::vector<std::string>{buildconfig::SETTINGS_FILE_NAME});
    EXPECT_EQ(Log::Lines().size(), 1u);
    Reload();
    EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), "old progress");
}

TEST_F(PlayerPrefsTest, FailureAfterTheRenameIsReportedWithTheNewFileInPlace) {
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetInt("n", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetFaultHookForTests(
        [](PlayerPrefs::SaveStage stage) { return stage != PlayerPrefs::SaveStage::Renamed; });
    PlayerPrefs::SetInt("n", 2);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(Log::Lines().size(), 1u);
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 2);
}

TEST_F(PlayerPrefsTest, SaveThatCannotCreateItsFolderFailsAndSaysSo) {
    WriteFile(root_ / "plain-file", "x");
    PlayerPrefs::Open(root_ / "plain-file" / "store");
    PlayerPrefs::SetInt("n", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("could not save"), std::string::npos);
    EXPECT_EQ(ReadFile(root_ / "plain-file"), "x");
}

TEST_F(PlayerPrefsTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty file", ""},
        {"not JSON", "pinyin0=abc"},
        {"torn JSON", R"({"format": "pinyin-pets settings", "version": 1, "entries": [{"key")"},
        {"bad UTF-8",
         "{\"format\": \"pinyin-pets settings\", \"version\": 1, \"entries\": "
         "[{\"key\": \"a\xff\", \"type\": \"int\", \"value\": 1}]}"},
        {"array", "[1, 2]"},
        {"other JSON", R"({"pinyin0": "abc"})"},
        {"newer version", R"({"format": "pinyin-pets settings", "version": 2, "entries": []})"},
        {"unknown type", R"({"format": "pinyin-pets settings", "version": 1, "entries":
            [{"key": "a", "type": "long", "value": 1}]})"},
        {"int out of range", R"({"format": "pinyin-pets settings", "version": 1, "entries":
            [{"key": "a", "type": "int", "value": 2147483648}]})"},
        {"float as int", R"({"format": "pinyin-pets settings", "version": 1, "entries":
            [{"key": "a", "type": "int", "value": 1.5}]})"},
        {"bad Base64", R"({"format": "pinyin-pets settings", "version": 1, "entries":
            [{"key": "a", "type": "string", "valueBase64": "Zg="}]})"},
        {"both key forms", R"({"format": "pinyin-pets settings", "version": 1, "entries":
            [{"key": "a", "keyBase64": "YQ==", "type": "int", "value": 1}]})"},
        {"repeated key", R"({"format": "pinyin-pets settings", "version": 1, "entries":
            [{"key": "a", "type": "int", "value": 1}, {"key": "a", "type": "int", "value": 2}]})"},
    };
    int index = 0;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = root_ / ("case-" + std::to_string(index++));
        fs::create_directories(folder);
        WriteFile(folder / buildconfig::SETTINGS_FILE_NAME, text);
        Log::ClearLines();
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(folder);

        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_FALSE(PlayerPrefs::HasKey("pinyin0"));
        ASSERT_EQ(Log::Lines().size(), 1u);
        const auto names = Names(folder);
        ASSERT_EQ(names.size(), 1u);
        const std::string prefix = std::string(buildconfig::SETTINGS_FILE_NAME) + ".unreadable-";
        ASSERT_EQ(names[0].rfind(prefix, 0), 0u) << names[0];
        EXPECT_NE(Log::Lines()[0].find(names[0]), std::string::npos);
        EXPECT_EQ(ReadFile(folder / names[0]), text);  // kept byte for byte

        // The store works normally from then on and the moved file stays.
        PlayerPrefs::SetInt("a", 3);
        ASSERT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(ReadFile(folder / names[0]), text);
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(folder);
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
    }
}

TEST_F(PlayerPrefsTest, UnreadableFilesInTheSameSecondGetDistinctNames) {
    for (int i = 0; i < 3; ++i) {
        WriteFile(StoreFile(), "broken " + std::to_string(i));
        PlayerPrefs::Open(root_);
    }
    const auto names = Names(root_);
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& n : names) contents.push_back(ReadFile(root_ / n));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST_F(PlayerPrefsTest, LeftoverTemporaryFileOfAnInterruptedSaveIsIgnoredAndRemoved) {
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetInt("n", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const fs::path leftover =
        root_ / (std::string(buildconfig::SETTINGS_FILE_NAME) + ".tmp-a1B2c3");
    WriteFile(leftover, "{\"torn");
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 1);
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(PlayerPrefsTest, DefaultFolderFollowsXdgDataHomeThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
        ScopedEnv home("HOME", (root_ / "home").c_str());
        PlayerPrefs::ResetForTests();
        EXPECT_EQ(PlayerPrefs::Folder(), root_ / "xdg" / buildconfig::DATA_FOLDER_NAME);
        EXPECT_EQ(PlayerPrefs::FilePath(),
                  root_ / "xdg" / buildconfig::DATA_FOLDER_NAME / buildconfig::SETTINGS_FILE_NAME);
        PlayerPrefs::SetString("k", "v");
        ASSERT_TRUE(PlayerPrefs::Save());  // creates the missing folders
        EXPECT_TRUE(fs::is_regular_file(PlayerPrefs::FilePath()));
    }
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        ScopedEnv home("HOME", (root_ / "home").c_str());
        PlayerPrefs::ResetForTests();
        EXPECT_EQ(PlayerPrefs::Folder(),
                  root_ / "home" / ".local" / "share" / buildconfig::DATA_FOLDER_NAME);
    }
}

}  // namespace
}  // namespace engine
