// Tests of the settings store: typed round trips, atomic saving, unreadable files, folders.
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildConfig.h"
#include "engine/AtomicFile.h"
#include "engine/Crypto.h"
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

// The files of a folder, less the lock file of the process that holds it.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename() != buildconfig::LOCK_FILE_NAME)
            names.push_back(e.path().filename().string());
    }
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

// A slow disk at one of the store's file steps: the thread that reaches it stays there until
// Release (for at most ten seconds, which waitedOut then says).
class HeldStep {
  public:
    explicit HeldStep(PlayerPrefs::FileStep step) {
        PlayerPrefs::SetFaultHookForTests([this, step](PlayerPrefs::FileStep at) {
            if (at != step) return 0;
            std::unique_lock lock(m_);
            reached_ = true;
            cv_.notify_all();
            waitedOut_ = !cv_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; });
            return 0;
        });
    }
    ~HeldStep() { PlayerPrefs::SetFaultHookForTests(nullptr); }
    void WaitReached() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return reached_; });
    }
    void Release() {
        {
            std::lock_guard lock(m_);
            released_ = true;
        }
        cv_.notify_all();
    }
    bool waitedOut() {
        std::lock_guard lock(m_);
        return waitedOut_;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool reached_ = false, released_ = false, waitedOut_ = false;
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

// A failure at any step of a save leaves the old store in place, whole, and the store working.
TEST_F(PlayerPrefsTest, WriteFailureAtEachStepOfASaveLeavesTheOldStoreIntact) {
    using Step = PlayerPrefs::FileStep;
    struct Case {
        Step step;
        int err;
        bool newInPlace;  // only a failed folder flush comes after the new file is in place
    };
    const Case cases[] = {
        {Step::CreateTemp, ENOSPC, false}, {Step::CreateTemp, EROFS, false},
        {Step::WriteTemp, ENOSPC, false},  {Step::WriteTemp, EIO, false},
        {Step::SyncTemp, EIO, false},      {Step::Rename, EACCES, false},
        {Step::SyncFolder, EIO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        SCOPED_TRACE(c.err);
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(root_);
        PlayerPrefs::SetString("pinyin0", "old progress");
        ASSERT_TRUE(PlayerPrefs::Save());
        const std::string oldBytes = ReadFile(StoreFile());

        std::string tempSeen;
        PlayerPrefs::SetFaultHookForTests([&](Step step) {
            if (step == Step::Rename) {
                // The whole new store sits in a temporary file beside the old one.
                for (const auto& name : Names(root_)) {
                    if (name != buildconfig::SETTINGS_FILE_NAME) tempSeen = ReadFile(root_ / name);
                }
            }
            return step == c.step ? c.err : 0;
        });
        PlayerPrefs::SetString("pinyin0", "new progress");
        Log::ClearLines();
        EXPECT_FALSE(PlayerPrefs::Save());
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_NE(Log::Lines()[0].find(std::strerror(c.err)), std::string::npos) << Log::Lines()[0];
        if (c.step == Step::Rename || c.step == Step::SyncFolder) {
            EXPECT_NE(tempSeen.find("new progress"), std::string::npos);
        }
        EXPECT_EQ(Names(root_), std::vector<std::string>{buildconfig::SETTINGS_FILE_NAME});
        if (!c.newInPlace) {
            EXPECT_EQ(ReadFile(StoreFile()), oldBytes);
        }

        // The store goes on: the fault gone, the next save works.
        PlayerPrefs::SetFaultHookForTests(nullptr);
        Reload();
        EXPECT_EQ(PlayerPrefs::GetString("pinyin0"),
                  c.newInPlace ? "new progress" : "old progress");
        PlayerPrefs::SetString("pinyin0", "later progress");
        EXPECT_TRUE(PlayerPrefs::Save());
        Reload();
        EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), "later progress");
    }
}

// A good store that cannot be opened or read just now is neither moved aside nor replaced.
TEST_F(PlayerPrefsTest, StoreThatCannotBeReadStaysInPlaceWithSavingOff) {
    using Step = PlayerPrefs::FileStep;
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetString("pinyin0", "a child's progress");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string bytes = ReadFile(StoreFile());
    for (Step step : {Step::OpenStore, Step::ReadStore}) {
        for (int err : {EIO, EMFILE, ENOMEM, EACCES}) {
            SCOPED_TRACE(std::strerror(err));
            PlayerPrefs::ResetForTests();
            PlayerPrefs::SetFaultHookForTests([&](Step at) { return at == step ? err : 0; });
            Log::ClearLines();
            PlayerPrefs::Open(root_);
            ASSERT_EQ(Log::Lines().size(), 1u);
            EXPECT_NE(Log::Lines()[0].find(std::strerror(err)), std::string::npos);
            EXPECT_NE(Log::Lines()[0].find("nothing is saved"), std::string::npos);
            EXPECT_TRUE(PlayerPrefs::SavingOff());
            EXPECT_FALSE(PlayerPrefs::HasKey("pinyin0"));
            // Blank progress of this run is never written over the real one.
            PlayerPrefs::SetString("pinyin0", "blank");
            EXPECT_FALSE(PlayerPrefs::Save());
            EXPECT_EQ(Names(root_), std::vector<std::string>{buildconfig::SETTINGS_FILE_NAME});
            EXPECT_EQ(ReadFile(StoreFile()), bytes);
        }
    }
    // Once it can be read again, it is all there.
    Reload();
    EXPECT_FALSE(PlayerPrefs::SavingOff());
    EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), "a child's progress");

    // Something that is not a file where the store should be is left alone too.
    const fs::path folder = root_ / "with-a-folder";
    fs::create_directories(folder / buildconfig::SETTINGS_FILE_NAME / "inside");
    PlayerPrefs::ResetForTests();
    Log::ClearLines();
    PlayerPrefs::Open(folder);
    EXPECT_TRUE(PlayerPrefs::SavingOff());
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_TRUE(fs::is_directory(folder / buildconfig::SETTINGS_FILE_NAME / "inside"));
}

// Only one process holds a folder; it is free again as soon as the holder is gone, however
// it went.
TEST_F(PlayerPrefsTest, OneProcessHoldsTheFolderUntilItEnds) {
    WriteFile(StoreFile(), "not a store");
    const fs::path leftover =
        root_ / (std::string(buildconfig::SETTINGS_FILE_NAME) + ".tmp-a1B2c3");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(root_);  // moves the bad file aside
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    WriteFile(leftover, "a save in flight");
    const auto held = Names(root_);

    Log::ClearLines();
    EXPECT_EQ(PlayerPrefs::Open(root_), PlayerPrefs::OpenResult::Busy);
    EXPECT_TRUE(PlayerPrefs::SavingOff());
    EXPECT_TRUE(Log::Lines().empty());
    PlayerPrefs::SetInt("n", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(Names(root_), held);  // the other's temporary file is still there
    EXPECT_TRUE(fs::exists(leftover));

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(PlayerPrefs::Open(root_), PlayerPrefs::OpenResult::Ready);
    EXPECT_FALSE(PlayerPrefs::SavingOff());
    EXPECT_FALSE(fs::exists(leftover));  // removed by the new holder
    PlayerPrefs::SetInt("n", 2);
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, SaveThatCannotCreateItsFolderFailsAndSaysSo) {
    WriteFile(root_ / "plain-file", "x");
    PlayerPrefs::Open(root_ / "plain-file" / "store");
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("cannot create the folder"), std::string::npos);
    PlayerPrefs::SetInt("n", 1);
    for (int save = 0; save < 2; ++save) EXPECT_FALSE(PlayerPrefs::Save());
    ASSERT_EQ(Log::Lines().size(), 3u);  // and one line per failed save
    EXPECT_NE(Log::Lines()[2].find("could not save"), std::string::npos);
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

int Mode(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST_F(PlayerPrefsTest, TheFolderAndItsFilesArePrivateAndNoLinkIsFollowed) {
    const fs::path folder = root_ / "data";
    PlayerPrefs::Open(folder);
    PlayerPrefs::SetInt("n", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(Mode(folder / buildconfig::LOCK_FILE_NAME), 0600);
    EXPECT_EQ(Mode(folder / buildconfig::SETTINGS_FILE_NAME), 0600);

    // A link in the store's place is replaced, never written through.
    const fs::path victim = root_ / "victim";
    WriteFile(victim, "someone else's");
    fs::remove(folder / buildconfig::SETTINGS_FILE_NAME);
    fs::create_symlink(victim, folder / buildconfig::SETTINGS_FILE_NAME);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadFile(victim), "someone else's");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / buildconfig::SETTINGS_FILE_NAME)));

    // A folder of the app's own that is a link is refused, and nothing lands where it points.
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_symlink(elsewhere, folder / "own");
    std::string why;
    EXPECT_FALSE(AtomicFile::MakeFolder(folder / "own", AtomicFile::Folder::RealOnly, why));
    const auto r = AtomicFile::Write(folder / "own", "f.json", "x", AtomicFile::Folder::RealOnly);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ASSERT_TRUE(AtomicFile::MakeFolder(folder / "real", AtomicFile::Folder::RealOnly, why)) << why;
    EXPECT_EQ(Mode(folder / "real"), 0700);
    EXPECT_TRUE(AtomicFile::Write(folder / "real", "f.json", "x", AtomicFile::Folder::RealOnly).ok);
    EXPECT_EQ(Mode(folder / "real" / "f.json"), 0600);
}

TEST_F(PlayerPrefsTest, OnlyTheWritersOwnTemporaryNamesCountAsLeftovers) {
    const std::pair<const char*, const char*> cases[] = {
        {"settings.json.tmp-a1B2c3", "settings.json"},
        {"progress-1.json.tmp-ZZZZZZ", "progress-1.json"},
        {"settings.json.tmp-a1B2c", nullptr},    // too short
        {"settings.json.tmp-a1B2c3d", nullptr},  // too long
        {"settings.json.tmp-a1B2c-", nullptr},
        {".tmp-a1B2c3", nullptr},
        {"settings.json", nullptr},
        {"notes.txt", nullptr},
    };
    for (const auto& [name, target] : cases) {
        std::string got;
        EXPECT_EQ(AtomicFile::IsTempName(name, &got), target != nullptr) << name;
        if (target) {
            EXPECT_EQ(got, target) << name;
        }
    }
}

// A folder that cannot be locked (read-only, another user's) still shows what it holds.
TEST_F(PlayerPrefsTest, AFolderThatCannotBeLockedIsReadWithSavingOff) {
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetString("pinyin0", "a child's progress");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string bytes = ReadFile(StoreFile());
    PlayerPrefs::ResetForTests();
    fs::remove(root_ / buildconfig::LOCK_FILE_NAME);
    fs::create_directory(root_ / buildconfig::LOCK_FILE_NAME);  // the lock cannot be opened
    Log::ClearLines();
    EXPECT_EQ(PlayerPrefs::Open(root_), PlayerPrefs::OpenResult::Ready);
    EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), "a child's progress");
    EXPECT_TRUE(PlayerPrefs::SavingOff());
    ASSERT_EQ(Log::Lines().size(), 1u) << Log::Lines().back();
    EXPECT_NE(Log::Lines()[0].find("nothing is saved"), std::string::npos);
    PlayerPrefs::SetString("pinyin0", "changed");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(ReadFile(StoreFile()), bytes);
}

// A store beyond what the app can hold is neither read nor truncated nor written over.
TEST_F(PlayerPrefsTest, AStoreBeyondTheLimitsIsLeftAsItIsAndNeverWritten) {
    // Too many bytes (a sparse file: nothing is read of it).
    WriteFile(StoreFile(), "{");
    fs::resize_file(StoreFile(), PlayerPrefs::kMaxFileBytes + 1);
    Log::ClearLines();
    PlayerPrefs::Open(root_);
    EXPECT_TRUE(PlayerPrefs::SavingOff());
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("larger than a store can be"), std::string::npos);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(fs::file_size(StoreFile()), PlayerPrefs::kMaxFileBytes + 1);

    // Too many entries.
    nlohmann::json doc = {{"format", "pinyin-pets settings"}, {"version", 1}};
    doc["entries"] = nlohmann::json::array();
    for (size_t i = 0; i <= PlayerPrefs::kMaxEntries; ++i) {
        doc["entries"].push_back({{"key", "k" + std::to_string(i)}, {"type", "int"}, {"value", 1}});
    }
    WriteFile(StoreFile(), doc.dump());
    const std::string bytes = ReadFile(StoreFile());
    PlayerPrefs::ResetForTests();
    Log::ClearLines();
    PlayerPrefs::Open(root_);
    EXPECT_TRUE(PlayerPrefs::SavingOff());
    EXPECT_FALSE(PlayerPrefs::HasKey("k0"));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(ReadFile(StoreFile()), bytes);
    EXPECT_EQ(Names(root_), std::vector<std::string>{buildconfig::SETTINGS_FILE_NAME});

    // And a store that would grow beyond them is not written.
    fs::remove(StoreFile());
    Reload();
    for (size_t i = 0; i <= PlayerPrefs::kMaxEntries; ++i)
        PlayerPrefs::SetInt("k" + std::to_string(i), 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_FALSE(fs::exists(StoreFile()));
}

TEST_F(PlayerPrefsTest, AFolderDeletedWhileRunningIsLockedAgainBeforeItIsWrittenInto) {
    const fs::path folder = root_ / "data";
    const fs::path lockFile = folder / buildconfig::LOCK_FILE_NAME;
    PlayerPrefs::Open(folder);
    PlayerPrefs::SetInt("n", 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    // Deleted: made again, and locked again by this copy.
    fs::remove_all(folder);
    PlayerPrefs::SetInt("n", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    const int probe = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // held
    ::close(probe);

    // Deleted, and another copy started on the new folder first: it is left to that copy.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    PlayerPrefs::SetInt("n", 3);
    Log::ClearLines();
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::SavingOff());
    EXPECT_FALSE(fs::exists(folder / buildconfig::SETTINGS_FILE_NAME));
    EXPECT_FALSE(Log::Lines().empty());
    ::close(other);
}

// Getting and setting values goes on while a save waits for the disk.
TEST_F(PlayerPrefsTest, SettingAValueNeverWaitsForASaveOnTheDisk) {
    PlayerPrefs::Open(root_);
    {
        // The disk is slow: the save stays in its sync until the frame has had its turn.
        HeldStep sync(PlayerPrefs::FileStep::SyncTemp);
        PlayerPrefs::SetInt("n", 1);
        std::thread writer([] { EXPECT_TRUE(PlayerPrefs::Save()); });
        sync.WaitReached();
        PlayerPrefs::SetInt("n", 2);  // would wait for the save while it held the store's lock
        EXPECT_EQ(PlayerPrefs::GetInt("n"), 2);
        sync.Release();
        writer.join();
        EXPECT_FALSE(sync.waitedOut());
    }
    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 2);
}

// A limit on file sizes makes a save fail like a full disk, and does not end the app.
TEST_F(PlayerPrefsTest, AFileSizeLimitFailsTheSaveAndTheAppGoesOn) {
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetString("pinyin0", "small");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string bytes = ReadFile(StoreFile());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PlayerPrefs::SetString("pinyin0", std::string(20000, 'x'));
        const bool saved = PlayerPrefs::Save();
        const bool said = !Log::Lines().empty() &&
                          Log::Lines().back().find(std::strerror(EFBIG)) != std::string::npos;
        ::_exit(!saved && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(StoreFile()), bytes);
    EXPECT_EQ(Names(root_), std::vector<std::string>{buildconfig::SETTINGS_FILE_NAME});
}

// The store's file as the JSON library prints it (an indent of two and a final line break),
// built value by value the way the file form describes.
std::string LibraryForm(const std::vector<std::pair<std::string, nlohmann::ordered_json>>& typed) {
    using Json = nlohmann::ordered_json;
    auto put = [](Json& e, const std::string& field, const std::string& bytes) {
        try {  // the library refuses to print text that is not UTF-8
            (void)Json(bytes).dump();
            e[field] = bytes;
        } catch (const std::exception&) {
            e[field + "Base64"] = crypto::Base64Encode(bytes);
        }
    };
    Json entries = Json::array();
    for (const auto& [key, v] : typed) {
        Json e = Json::object();
        put(e, "key", key);
        e["type"] = v["type"];
        if (v["type"] == "string") {
            put(e, "value", v["value"].get<std::string>());
        } else {
            e["value"] = v["value"];
        }
        entries.push_back(e);
    }
    Json doc = Json::object();
    doc["format"] = "pinyin-pets settings";
    doc["version"] = 1;
    doc["entries"] = entries;
    return doc.dump(2) + "\n";
}

// What a save writes is byte for byte what the JSON library prints for the same values, so a
// file written now is the file any earlier build wrote for them.
TEST_F(PlayerPrefsTest, TheSavedFileIsTheLibrarysPrintOfTheSameValues) {
    using Json = nlohmann::ordered_json;
    PlayerPrefs::Open(root_);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadFile(StoreFile()), LibraryForm({}));

    const std::string progress(300000, 'Q');
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"pinyin0", progress + "+/="},
        {"empty", ""},
        {"汉字", "声母 ā á ǎ à \"quoted\" \\ / \t\n\r\b\f \x01\x1f \x7f 😀"},
        {"nul", std::string("a\0b", 3)},
        {"latin1", "caf\xe9"},
        {std::string("key\xff", 4), "value of a non-UTF-8 key"},
        {"quote\"key", "{\"book\":[1,2]}"},
    };
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0}, {"neg", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"negzero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"one", 1.0f},
        {"big", 1e30f},
        {"inf", std::numeric_limits<float>::infinity()},
    };
    std::map<std::string, Json> typed;
    for (const auto& [k, v] : strings) {
        PlayerPrefs::SetString(k, v);
        typed[k] = Json{{"type", "string"}, {"value", v}};
    }
    for (const auto& [k, v] : ints) {
        PlayerPrefs::SetInt(k, v);
        typed[k] = Json{{"type", "int"}, {"value", v}};
    }
    for (const auto& [k, v] : floats) {
        PlayerPrefs::SetFloat(k, v);
        typed[k] = Json{{"type", "float"},
                        {"value", std::isinf(v) ? Json("Infinity") : Json(static_cast<double>(v))}};
    }
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    typed["nan"] = Json{{"type", "float"}, {"value", "NaN"}};
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string written = ReadFile(StoreFile());
    EXPECT_EQ(written, LibraryForm({typed.begin(), typed.end()}));

    // Read back and saved again, it is the same file.
    Reload();
    EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), progress + "+/=");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadFile(StoreFile()), written);
}

// Files in the store's own layout are read directly; the same reading must come out of them as
// out of any other JSON text: the values a JSON reader finds, or the file moved aside.
TEST_F(PlayerPrefsTest, AFileInTheStoresOwnLayoutReadsAsAnyJsonReaderReadsIt) {
    auto layout = [](const std::vector<std::string>& entries) {
        std::string text =
            "{\n  \"format\": \"pinyin-pets settings\",\n  \"version\": 1,\n  \"entries\": [";
        for (size_t i = 0; i < entries.size(); ++i) {
            text += (i ? ",\n    {\n      " : "\n    {\n      ") + entries[i] + "\n    }";
        }
        return text + (entries.empty() ? "]\n}\n" : "\n  ]\n}\n");
    };
    auto str = [](const std::string& key, const std::string& valueJson) {
        return "\"key\": \"" + key +
               "\",\n      \"type\": \"string\",\n      \"value\": " + valueJson;
    };
    auto num = [](const std::string& key, const std::string& type, const std::string& valueJson) {
        return "\"key\": \"" + key + "\",\n      \"type\": \"" + type +
               "\",\n      \"value\": " + valueJson;
    };
    struct Case {
        const char* name;
        std::string text;
        bool read;                     // else moved aside
        std::optional<std::string> a;  // the string under "a", when there is one
        std::optional<int32_t> n;      // the int under "n", when there is one
    };
    const std::string one = layout({str("a", "\"x\"")});
    const auto no = std::nullopt;
    const std::vector<Case> cases = {
        {"as written", layout({str("a", "\"x\""), num("n", "int", "5")}), true, "x", 5},
        {"escapes", layout({str("a", R"("\u00e9\/\"\\\n\u0000\u001F")")}), true,
         std::string("é/\"\\\n\0\x1f", 8), no},
        {"surrogate pair", layout({str("a", R"("\ud83d\ude00")")}), true, "😀", no},
        {"float forms",
         layout({num("f", "float", "1e2"), num("g", "float", "-0.5E-1"), num("n", "int", "-0")}),
         true, no, 0},
        {"no entries", layout({}), true, no, no},
        {"no final line break", one.substr(0, one.size() - 1), true, "x", no},
        {"spaces after", one + "  \n", true, "x", no},
        {"Base64 value",
         layout({"\"key\": \"a\",\n      \"type\": \"string\",\n      \"valueBase64\": \"eHk=\""}),
         true, "xy", no},
        // Faults a JSON reader finds, in the store's own layout.
        {"raw control character", layout({str("a", "\"x\ty\"")}), false, no, no},
        {"bad UTF-8", layout({str("a", "\"x\xff\"")}), false, no, no},
        {"lone surrogate", layout({str("a", R"("\ud800")")}), false, no, no},
        {"bad escape", layout({str("a", R"("\x41")")}), false, no, no},
        {"leading zero", layout({num("n", "int", "01")}), false, no, no},
        {"int out of range", layout({num("n", "int", "2147483648")}), false, no, no},
        {"int as float", layout({num("n", "int", "1.0")}), false, no, no},
        {"string as int", layout({num("n", "int", "\"1\"")}), false, no, no},
        {"repeated key", layout({str("a", "\"x\""), str("a", "\"y\"")}), false, no, no},
        {"unknown type", layout({num("n", "long", "1")}), false, no, no},
        {"torn", one.substr(0, 90), false, no, no},
        {"trailing text", one + "{}", false, no, no},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root_ / ("case-" + std::to_string(index++));
        fs::create_directories(folder);
        WriteFile(folder / buildconfig::SETTINGS_FILE_NAME, c.text);
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(folder);
        EXPECT_EQ(PlayerPrefs::MovedAsideAtOpen(), !c.read);
        EXPECT_FALSE(PlayerPrefs::SavingOff());
        if (!c.read) {
            EXPECT_FALSE(PlayerPrefs::HasKey("a"));
            EXPECT_FALSE(PlayerPrefs::HasKey("n"));
            continue;
        }
        EXPECT_EQ(PlayerPrefs::HasKey("a"), c.a.has_value());
        if (c.a) {
            EXPECT_EQ(PlayerPrefs::GetString("a"), *c.a);
        }
        if (c.n) {
            EXPECT_EQ(PlayerPrefs::GetInt("n", 7), *c.n);
        }
        if (std::string(c.name) == "float forms") {
            EXPECT_EQ(PlayerPrefs::GetFloat("f"), 100.0f);
            EXPECT_EQ(PlayerPrefs::GetFloat("g"), -0.05f);
        }
    }
}

// Opened in the background, the store is read on a worker: the opening does not wait for the
// file, and the first call that needs a value waits and gets what the file holds. A file that
// is not a store is judged as at any opening.
TEST_F(PlayerPrefsTest, OpenedInTheBackgroundTheFirstReadWaitsForTheFileAndGetsItsValues) {
    const std::string progress(2 << 20, 'Q');
    PlayerPrefs::Open(root_);
    PlayerPrefs::SetString("pinyin0", progress);
    PlayerPrefs::SetInt("n", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ResetForTests();

    {
        // A slow disk: the read stays here until the opening has returned.
        HeldStep read(PlayerPrefs::FileStep::ReadStore);
        EXPECT_EQ(PlayerPrefs::OpenInBackground(root_), PlayerPrefs::OpenResult::Ready);
        read.WaitReached();
        read.Release();
        EXPECT_EQ(PlayerPrefs::GetInt("n"), 5);
        EXPECT_EQ(PlayerPrefs::GetString("pinyin0"), progress);
        EXPECT_FALSE(read.waitedOut()) << "the opening waited for the file";
    }
    PlayerPrefs::SetInt("n", 6);
    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 6);

    // Not a store: moved aside and said once, by the first call after the reading.
    PlayerPrefs::ResetForTests();
    WriteFile(StoreFile(), "pinyin0=abc");
    Log::ClearLines();
    EXPECT_EQ(PlayerPrefs::OpenInBackground(root_), PlayerPrefs::OpenResult::Ready);
    fs::path aside;
    EXPECT_TRUE(PlayerPrefs::MovedAsideAtOpen(&aside));
    EXPECT_EQ(ReadFile(aside), "pinyin0=abc");
    EXPECT_FALSE(PlayerPrefs::HasKey("n"));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find(aside.string()), std::string::npos);
}

}  // namespace
}  // namespace engine
