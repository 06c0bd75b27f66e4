// Parsing of the app's command-line options.
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/Portability.h"

namespace {

// Reads the command-line words once, left to right, into an AppOptions record. ParseCommandLine
// matches each word against the known options, and its value helper takes the following word where
// one is needed. Numbers must fill their whole word, and a data folder is probed on disk without
// being created. The first problem ends the parse with a message in error, leaving in out what was
// set before it.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
    // The ptr test refuses text after the number, such as 5s, and isfinite refuses infinity and
    // NaN.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseU64(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    // For an unsigned type from_chars reads no sign, so -1 fails, as does a number too large for
    // 64 bits.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Why a --data-dir value cannot be the data folder, or empty when it can: it must name a
// folder, or a path whose nearest existing ancestor is a folder (the store creates the rest).
std::string DataDirProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty()) return "--data-dir needs a folder name, not an empty one";
    fs::path at = dir;
    bool first = true;
    while (true) {
        std::error_code ec;
        const auto status = fs::status(at, ec);
        if (status.type() == fs::file_type::directory) return {};
        // The type none means that status itself failed, so it goes on to the ec test below.
        if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::none) {
            return first ? "--data-dir '" + dir + "' is not a folder"
                         : "--data-dir '" + dir + "' lies under '" + at.string() +
                               "', which is not a folder";
        }
        // These two codes mean keep climbing: for notes.txt/save, where notes.txt is a file, the
        // first round finds nothing and the second names the file.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
            return "--data-dir '" + dir + "' cannot be used: " + ec.message();
        }
        // A missing relative name such as save shrinks to an empty path, which ends the climb and
        // is accepted.
        if (!at.has_relative_path() || at.parent_path() == at) return {};  // nothing left
        at = at.parent_path();
        first = false;
    }
}

}  // namespace

const char* UsageText() {
    return "Usage: pinyin-pets [options]\n"
           "  --headless          run without a window or sound device (frames of 1/60 s)\n"
           "  --fullscreen        start full screen (F11 switches)\n"
           "  --seconds S         stop after S seconds of app time\n"
           "  --seed N            seed the random source\n"
           "  --data-dir DIR      keep the saved progress in DIR\n"
           "  --trace             print one line per event (scene, sound, save, log)\n"
           "  --script FILE       run a play script\n"
           "  --screenshot FILE   save a PNG of the last frame (window only)\n"
           "  --assets DIR        read the app's pictures and sounds from DIR\n"
           "  --help              show this text\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            // A word starting with -- counts as the next option, so --seed --trace lacks a value,
            // while -1 or an empty word is taken as one.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Advances the loop's own i, so the value is not read as an option next.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--trace") {
            out.trace = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails.
            out.help = true;
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v)) return false;
            if (!ParseDouble(v, d) || d < 0) {
                error = "--seconds takes a number of seconds, not '" + v + "'";
                return false;
            }
            out.seconds = d;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!value(v)) return false;
            if (!ParseU64(v, n)) {
                error = "--seed takes a whole number, not '" + v + "'";
                return false;
            }
            out.seed = n;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
            if (auto problem = DataDirProblem(out.dataDir); !problem.empty()) {
                error = problem;
                return false;
            }
        } else if (a == "--script") {
            // Only the text is stored here; RunApp treats an empty one as not given.
            if (!value(out.script)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--assets") {
            if (!value(out.assets)) return false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}
