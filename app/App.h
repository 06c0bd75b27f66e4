// The app's start: options, engine, services, first scene and the frame loop.
#pragma once

#include <string>
#include <vector>

// The app's exit codes besides 0.
inline constexpr int kExitFailed = 1;       // a failed play script or broken content
inline constexpr int kExitBadOptions = 2;   // bad command-line options; nothing was written
inline constexpr int kExitFolderInUse = 3;  // another running copy holds the data folder

// Runs the app; returns the process exit code.
int RunApp(const std::vector<std::string>& args);

// Checks the app's content; false (after printing one line) when it is broken.
bool CheckGameContent();
// Registers the app's scenes and templates (after CheckGameContent); true when done.
bool RegisterGame();
