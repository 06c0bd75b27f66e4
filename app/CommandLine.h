// The app's command-line options.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct AppOptions {
    bool headless = false;
    bool fullscreen = false;
    std::optional<double> seconds;
    std::optional<uint64_t> seed;
    std::string dataDir;
    bool trace = false;
    std::string script;
    std::string screenshot;
    std::string assets;
    bool help = false;
};

// Parses argv[1..]; on failure returns false with a message naming the bad option.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* UsageText();
