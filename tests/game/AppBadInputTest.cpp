// The app binary against bad outside input: command-line options, play scripts, broken content
// files and a stored progress value that cannot be read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "BuildConfig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "game/save/AESEncryption.h"

namespace fs = std::filesystem;

namespace {

struct AppRun {
    int code = -1;
    std::string output;  // stdout and stderr together
};

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("pp_badinput_" + std::to_string(::getpid()) + "_" + name);
}

// Runs the app with the given arguments (already quoted where needed); with app false the
// arguments are the whole command.
AppRun App(const std::string& args, bool app = true) {
    fs::path out = Scratch("out.txt");
    std::string cmd = (app ? std::string("\"") + PP_BINARY_DIR + "/pinyin-pets\" " : "") + args +
                      " > \"" + out.string() + "\" 2>&1";
    int status = std::system(cmd.c_str());
    AppRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    fs::remove(out);
    return r;
}

std::string Quote(const fs::path& p) {
    return "\"" + p.string() + "\"";
}

// The app in a window on SDL's offscreen driver, silent.
AppRun Windowed(const std::string& args) {
    return App(std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + PP_BINARY_DIR +
                   "/pinyin-pets\" " + args,
               false);
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(AppBadInputTest, BadOptionsExitTwoAndWriteNothing) {
    fs::path data = Scratch("options-data");
    fs::path file = Scratch("options-file");
    fs::remove_all(data);
    Write(file, "not a folder");
    for (const char* bad :
         {"--bogus", "--seconds", "--seconds soon", "--seconds -1", "--seed 12x", "--data-dir"}) {
        AppRun r = App(std::string("--headless ") + bad + " --data-dir " + Quote(data));
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.output.find("pinyin-pets: "), std::string::npos) << bad;
        EXPECT_NE(r.output.find("Usage:"), std::string::npos) << bad;
        EXPECT_FALSE(fs::exists(data)) << bad;
    }
    // A data folder that is empty, a file, or under a file; the real default folder must
    // not be used in its place either.
    fs::path home = Scratch("options-home");
    fs::remove_all(home);
    const std::string bad[] = {"\"\"", Quote(file), Quote(file / "store")};
    for (const std::string& dir : bad) {
        AppRun r = App("env HOME=" + Quote(home) + " XDG_DATA_HOME= \"" + PP_BINARY_DIR +
                           "/pinyin-pets\" --headless --seconds 1 --data-dir " + dir,
                       false);
        EXPECT_EQ(r.code, 2) << dir;
        EXPECT_NE(r.output.find("pinyin-pets: --data-dir"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Usage:"), std::string::npos) << dir;
        EXPECT_FALSE(fs::exists(home)) << dir;
        EXPECT_EQ(fs::file_size(file), 12u) << dir;
        EXPECT_FALSE(fs::exists(file.string() + ".lock")) << dir;
    }
    fs::remove(file);
    AppRun help = App("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(AppBadInputTest, ScriptFaultsNameTheirLineAndExitOne) {
    fs::path data = Scratch("script-data");
    fs::path script = Scratch("bad.play");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"wait 0.1\n# fine so far\nfly away\n", "script: line 3: unknown command 'fly'"},
        {"wait soon\n", "script: line 1: wait takes a number of seconds"},
        {"tap\n", "script: line 1: tap takes 1 argument(s), not 0"},
        {"wait 3.5\ntap NoSuchButton\n", "script: line 2: no active object named 'NoSuchButton'"},
        {"wait 3.5\nexpect-scene Alphabet\n", "script: line 2: expected scene 'Alphabet'"},
    };
    for (const Case& c : cases) {
        fs::remove_all(data);
        Write(script, c.text);
        AppRun r = App("--headless --data-dir " + Quote(data) + " --script " + Quote(script));
        EXPECT_EQ(r.code, 1) << c.text;
        EXPECT_NE(r.output.find(c.want), std::string::npos) << r.output;
    }
    AppRun missing =
        App("--headless --data-dir " + Quote(data) + " --script " + Quote(Scratch("missing.play")));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("script: line 0: cannot open"), std::string::npos);

    // Files that are no script: a folder, an endless device, too big, a line too long.
    fs::path big = Scratch("big.play");
    Write(big, std::string((1 << 20) - 10, '#') + "\nwait 0.1\n# past the limit\n");
    fs::path longLine = Scratch("long.play");
    Write(longLine, "wait 0.1\n#" + std::string(4096, 'x') + "\n");
    const std::pair<fs::path, std::string> refused[] = {
        {fs::temp_directory_path(), "script: line 0: "},
        {"/dev/zero", "script: line 0: "},
        {big, "script: line 0: "},
        {longLine, "script: line 2: the line is longer than 4096 bytes"},
    };
    for (const auto& [path, want] : refused) {
        fs::remove_all(data);
        AppRun r = App("--headless --data-dir " + Quote(data) + " --script " + Quote(path));
        EXPECT_EQ(r.code, 1) << path;
        EXPECT_NE(r.output.find(want), std::string::npos) << r.output;
    }
    // Escape codes in a script stay out of the terminal.
    fs::remove_all(data);
    Write(script, "\x1b[2J\x1b]0;owned\x07 now\n");
    AppRun escaped = App("--headless --data-dir " + Quote(data) + " --script " + Quote(script));
    EXPECT_EQ(escaped.code, 1);
    EXPECT_EQ(escaped.output.find('\x1b'), std::string::npos) << escaped.output;
    EXPECT_NE(escaped.output.find("script: line 1: unknown command '\\x1b[2J\\x1b]0;owned\\x07'"),
              std::string::npos)
        << escaped.output;
    fs::remove(big);
    fs::remove(longLine);
    fs::remove_all(data);
    fs::remove(script);
}

// A copy of the content folders with one file replaced; the app must stop before any scene.
TEST(AppBadInputTest, BrokenContentStopsBeforeAnySceneNamingTheFile) {
    const fs::path source = fs::path(PP_SOURCE_DIR) / "assets";
    struct Case {
        const char* file;
        const char* text;
        const char* reason;  // a part of the one line the app prints
    };
    const Case cases[] = {
        {"wordJson/101.json", "{\"id\": 101, \"word\": ", "wordJson/101"},
        {"wordJson/101.json",
         R"({"id":101,"word":"爸","letter":[],"audio":"word/101","pitch":4,"isAnswer":0,"selectAnswer":0})",
         "wordJson/101"},
        {"wordJson/101.json",
         R"({"id":101,"word":"爸","letter":["b","31"],"audio":"word/101","pitch":4,"isAnswer":0,"selectAnswer":0})",
         "wordJson/101"},
        {"letterJson/31.json",
         R"({"letterType":1,"id":40,"letter":"a","sprite":["1"],"audio":"","pitch":0,"pitchPos":0,"offsetIndex":0,"offsetPos":0,"isAnswer":0,"selectAnswer":0})",
         "letterJson/31"},
        // Numbers too large for a double.
        {"letterJson/31.json",
         R"({"letterType":1,"id":31,"letter":"a","sprite":["1"],"audio":"","pitch":1e400,"pitchPos":0,"offsetIndex":0,"offsetPos":0,"isAnswer":0,"selectAnswer":0})",
         "letterJson/31"},
        {"wordJson/101.json", "2e400", "wordJson/101"},
    };
    fs::path assets = Scratch("assets");
    fs::path data = Scratch("content-data");
    for (const Case& c : cases) {
        fs::remove_all(assets);
        fs::remove_all(data);
        fs::create_directories(assets);
        fs::copy(source / "letterJson", assets / "letterJson", fs::copy_options::recursive);
        fs::copy(source / "wordJson", assets / "wordJson", fs::copy_options::recursive);
        Write(assets / c.file, c.text);
        AppRun r = App("--headless --trace --seconds 1 --assets " + Quote(assets) + " --data-dir " +
                       Quote(data));
        EXPECT_EQ(r.code, 1) << c.text;
        EXPECT_NE(r.output.find("content: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(" scene "), std::string::npos) << r.output;
        size_t lines = static_cast<size_t>(std::count(r.output.begin(), r.output.end(), '\n'));
        EXPECT_EQ(lines, 1u) << r.output;
        EXPECT_FALSE(fs::exists(data)) << "a start that stops creates nothing";
    }
    // In a window (offscreen) the same: it never shows, and nothing else is said.
    AppRun windowed =
        Windowed("--trace --seconds 1 --assets " + Quote(assets) + " --data-dir " + Quote(data));
    EXPECT_EQ(windowed.code, 1) << windowed.output;
    EXPECT_EQ(std::count(windowed.output.begin(), windowed.output.end(), '\n'), 1)
        << windowed.output;
    EXPECT_NE(windowed.output.find("content: "), std::string::npos) << windowed.output;
    EXPECT_FALSE(fs::exists(data));
    // Nor does it take anything away from a data folder that is there.
    fs::create_directories(data);
    const fs::path leftover = data / (std::string(buildconfig::SETTINGS_FILE_NAME) + ".tmp-a1B2c3");
    Write(leftover, "{");
    AppRun r =
        App("--headless --seconds 1 --assets " + Quote(assets) + " --data-dir " + Quote(data));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(data / buildconfig::LOCK_FILE_NAME));
    fs::remove_all(assets);
    fs::remove_all(data);
}

// Stored progress that is garbage, truncated or enciphered with another key: the app runs on
// blank progress, logs one line, and the stored value is still there, untouched, afterwards.
TEST(AppBadInputTest, UnreadableStoredProgressIsNeverOverwritten) {
    std::string good = AESEncryption::Md5Encrypt(R"({"PetName":null})").value_or("");
    ASSERT_FALSE(good.empty());
    const std::string values[] = {
        "garbage!!",                      // not Base64
        good.substr(0, good.size() - 8),  // truncated
        "q83vASNFZ4k=",                   // Base64 of bytes no key of ours made
    };
    fs::path data = Scratch("stored-data");
    fs::path script = Scratch("leave.play");
    // The child walks into the chart and back: two scene changes that would save.
    Write(script, "wait 3.5\ntap SchoolBtn\nwait 0.5\ntap BackBtn\nwait 0.5\n");
    for (const std::string& value : values) {
        fs::remove_all(data);
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(data);
        engine::PlayerPrefs::SetString("pinyin0", value);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::ResetForTests();  // the folder is the app's now
        AppRun r =
            App("--headless --trace --data-dir " + Quote(data) + " --script " + Quote(script));
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.output.find(" save\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(" scene Alphabet"), std::string::npos) << r.output;
        size_t said = 0;
        for (size_t at = r.output.find("log stored progress"); at != std::string::npos;
             at = r.output.find("log stored progress", at + 1)) {
            ++said;
        }
        EXPECT_EQ(said, 1u) << r.output;
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(data);
        EXPECT_EQ(engine::PlayerPrefs::GetString("pinyin0"), value);
    }
    engine::PlayerPrefs::ResetForTests();
    fs::remove_all(data);
    fs::remove(script);
}

// A second copy on a folder that a running copy holds says so and touches nothing: not the
// store, not the running copy's save in flight.
TEST(AppBadInputTest, SecondCopyOnAHeldFolderExitsThreeTouchingNothing) {
    fs::path data = Scratch("held-data");
    fs::remove_all(data);
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(data);  // this test is the running copy
    engine::PlayerPrefs::SetString("pinyin0", "the first copy's progress");
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    const fs::path store = engine::PlayerPrefs::FilePath();
    const fs::path inFlight = store.string() + ".tmp-Q1w2E3";
    Write(inFlight, "half a save");
    auto listing = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& e : fs::directory_iterator(data)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            files.emplace_back(e.path().filename().string(), ss.str());
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = listing();

    fs::path script = Scratch("walk.play");
    Write(script, "wait 3.5\ntap SchoolBtn\nwait 0.5\ntap BackBtn\nwait 0.5\n");
    AppRun r = App("--headless --trace --data-dir " + Quote(data) + " --script " + Quote(script));
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_EQ(r.output, "pinyin-pets: already running on the data folder " + data.string() + "\n");
    EXPECT_EQ(listing(), before);
    // The same in a window, which never shows.
    AppRun windowed = Windowed("--trace --data-dir " + Quote(data) + " --script " + Quote(script));
    EXPECT_EQ(windowed.code, 3) << windowed.output;
    EXPECT_EQ(windowed.output, r.output);
    EXPECT_EQ(listing(), before);

    // Once the first copy is gone the folder is free; the new holder clears the leftover.
    engine::PlayerPrefs::ResetForTests();
    AppRun next =
        App("--headless --trace --data-dir " + Quote(data) + " --script " + Quote(script));
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_FALSE(fs::exists(inFlight));
    fs::remove_all(data);
    fs::remove(script);
}

}  // namespace
