// The app's start: options, engine, services, first scene and the frame loop.
#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

// The app's exit codes besides 0.
inline constexpr int kExitFailed = 1;       // a failed play script or broken content
inline constexpr int kExitBadOptions = 2;   // bad command-line options; nothing was written
inline constexpr int kExitFolderInUse = 3;  // another running copy holds the data folder

// Runs the app; returns the process exit code.
int RunApp(const std::vector<std::string>& args);

// The check of the app's content, started when made: on a worker where there are threads, so
// that it runs while the window opens.
class ContentCheck {
  public:
    ContentCheck();
    ~ContentCheck() { Wait(); }
    ContentCheck(const ContentCheck&) = delete;
    ContentCheck& operator=(const ContentCheck&) = delete;
    // Waits for the check; false (after printing one line) when the content is broken.
    bool Passed();

  private:
    void Wait();
    std::thread worker_;
    std::vector<std::string> lines_;  // what the check logged, logged when it is done
    std::optional<std::string> fault_;
    bool said_ = false;
};
// Registers the app's scenes and templates (after the content check); true when done.
bool RegisterGame();
