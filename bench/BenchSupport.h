// Set-up that the benchmarks share: a quiet headless engine on the generated assets, the widget
// templates with letter pictures that count how many of them get built, a scratch save of this
// process, and the app's services loaded as a first scene.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "game/save/DataManager.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/StandInHall.h"

namespace bench_support {

inline constexpr float kFrame = 1.0f / 60.0f;

// Letter pictures built by the counting templates since the benchmark last set it to 0.
inline int gPicturesCreated = 0;

// A quiet headless engine with a 1920 x 1080 canvas, reading the generated assets.
inline void StartHeadless() {
    engine::Log::SetQuiet(true);
    engine::Engine::Init(nullptr);
    engine::Engine::backend()->Init(1920, 1080, "bench");
    engine::Resources::SetRoot(PP_DEFAULT_ASSET_DIR);
    engine::Resources::ClearCaches(true);
}

// The widget templates, with every letter picture ("letter/1" to "letter/30") built through a
// template that counts in gPicturesCreated.
inline void RegisterCountingPictures() {
    RegisterWidgetTemplates();
    for (int n = 1; n <= 30; ++n) {
        engine::Resources::RegisterTemplate("letter/" + std::to_string(n),
                                            [n](engine::GameObject* parent) {
                                                ++gPicturesCreated;
                                                return BuildLetterPicture(n, parent);
                                            });
    }
}

// The folder of the scratch save opened last; empty when none is open.
inline std::filesystem::path gSaveDir;

// The player's prefs in <temp>/<prefix><pid>, with the random numbers seeded.
inline void OpenScratchSave(const std::string& prefix, unsigned seed) {
    engine::Log::SetQuiet(true);
    gSaveDir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(gSaveDir);
    engine::Random::Seed(seed);
}

// Ends the engine, closes the prefs and removes the scratch save's folder.
inline void Stop() {
    engine::Engine::Shutdown();
    engine::PlayerPrefs::ResetForTests();
    if (!gSaveDir.empty()) std::filesystem::remove_all(gSaveDir);
    gSaveDir.clear();
}

// The widget and pet templates and the shell's scenes; a benchmark registers its own scene
// after these.
inline void RegisterShell() {
    RegisterWidgetTemplates();
    RegisterPetTemplates();
    shell::RegisterShellScenes();
    stand_in::RegisterHall();
}

// A first scene "services" that builds the Managers object with the services; loads it and runs
// its first frame. False when the data service did not start.
inline bool LoadServices() {
    engine::SceneManager::Register("services", [] { shell::BuildManagers(); });
    engine::SceneManager::LoadSceneImmediate("services");
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    return DataManager::Instance != nullptr;
}

}  // namespace bench_support
