// The frame loop on a clock it owns, and the application's life (focus, quit).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class Engine {
  public:
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;

    // Installs a backend (headless when null) and resets the world.
    static void Init(std::unique_ptr<Backend> backend);
    static void Shutdown();
    static Backend* backend();

    // One frame of dt seconds: clock, starts, triggers, input, updates, routines, tweens,
    // late updates and after-frame callbacks, layout and drawing, end-of-frame routines,
    // deferred destruction and scene changes.
    static void Step(float dt);
    // Runs headless frames until the clock has advanced by seconds (or the app quit).
    static void RunFor(float seconds);

    // Called after every frame's updates (after LateUpdate) until removed.
    static int AddAfterFrame(std::function<void()> fn);
    static void RemoveAfterFrame(int id);
    // Called once at the very end of each frame (play scripts use it).
    static int AddEndOfFrame(std::function<void()> fn);
    static void RemoveEndOfFrame(int id);

    // The draw list of the last frame (tests, screenshots).
    static const std::vector<DrawItem>& lastDrawList();
    static std::vector<DrawItem> BuildDrawList();
    // The same into items, reusing what it holds (the frame loop's form).
    static void BuildDrawList(std::vector<DrawItem>& items);
    // Appends the text items the subtree's labels would draw (with `hidden`, also those of
    // inactive objects and disabled labels), for rendering ahead (Backend::PrepareTexts).
    static void CollectTexts(const GameObject* root, std::vector<DrawItem>& out,
                             bool hidden = false);
};

class Application {
  public:
    // Ends the app after the current frame; components get OnApplicationQuit.
    static void Quit(int exitCode = 0);
    static bool quitting();
    static int exitCode();
    // Delivers focus changes to every component.
    static void SetFocus(bool focus);
    static void ResetForTests();
};

}  // namespace engine
