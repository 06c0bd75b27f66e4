// The app binary against bad outside input: command-line options, play scripts, broken content
// files and a stored progress value that cannot be read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// Runs the app with the given arguments (already quoted where needed).
AppRun App(const std::string& args) {
    fs::path out = Scratch("out.txt");
    std::string cmd = std::string("\"") + PP_BINARY_DIR + "/pinyin-pets\" " + args + " > \"" +
                      out.string() + "\" 2>&1";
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

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(AppBadInputTest, BadOptionsExitTwoAndWriteNothing) {
    fs::path data = Scratch("options-data");
    fs::remove_all(data);
    for (const char* bad :
         {"--bogus", "--seconds", "--seconds soon", "--seconds -1", "--seed 12x", "--data-dir"}) {
        AppRun r = App(std::string("--headless ") + bad + " --data-dir " + Quote(data));
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.output.find("pinyin-pets: "), std::string::npos) << bad;
        EXPECT_NE(r.output.find("Usage:"), std::string::npos) << bad;
        EXPECT_FALSE(fs::exists(data)) << bad;
    }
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
    }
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

}  // namespace
