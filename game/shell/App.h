// The app's start: options, engine, services, first scene and the frame loop.
#pragma once

#include <string>
#include <vector>

// Runs the app; returns the process exit code (2 for bad options, 1 for a failed script or
// broken content).
int RunApp(const std::vector<std::string>& args);

// Registers the app's scenes and templates and checks its content; false (after printing
// one line) when the content is broken.
bool RegisterGame();
