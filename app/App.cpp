// The app's start and frame loop.
#include "app/App.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/CommandLine.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Microphone.h"
#include "engine/PlayScript.h"
#include "engine/PlayerPrefs.h"
#include "engine/Portability.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/WebPage.h"
#include "game/hall/LogoLayout.h"
#include "game/save/DataManager.h"

int RunApp(const std::vector<std::string>& args) {
    AppOptions opt;
    std::string error;
    if (!ParseCommandLine(args, opt, error)) {
        std::fprintf(stderr, "pinyin-pets: %s\n%s", engine::Log::OneLine(error).c_str(),
                     UsageText());
        return kExitBadOptions;
    }
    if (opt.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // The asset folder first: the window takes its icon from it.
    if (!opt.assets.empty()) engine::Resources::SetRoot(opt.assets);
    // Broken content stops the start before the data folder is touched at all, and a second
    // copy of the app on a data folder leaves it to the first, both before the window shows:
    // it opens hidden meanwhile, while the content is checked on a worker.
    ContentCheck check;
    const std::filesystem::path dataDir =
        opt.dataDir.empty() ? engine::PlayerPrefs::Folder() : std::filesystem::path(opt.dataDir);
    // 0 when the app may go on, else its exit code; decided once. What the check and the
    // folder's opening log is logged plainly, as before the trace starts.
    std::optional<int> refusal;
    auto mayStart = [&]() -> int {
        if (refusal) return *refusal;
        engine::Log::SetTraceEnabled(false);
        refusal = 0;
        if (!check.Passed()) {
            refusal = kExitFailed;
        } else if (engine::PlayerPrefs::OpenInBackground(dataDir) ==
                   engine::PlayerPrefs::OpenResult::Busy) {
            // One copy of the app per data folder.
            std::fprintf(stderr, "pinyin-pets: already running on the data folder %s\n",
                         engine::Log::OneLine(dataDir.string()).c_str());
            refusal = kExitFolderInUse;
        }
        engine::Log::SetTraceEnabled(opt.trace);
        return *refusal;
    };
#if defined(__EMSCRIPTEN__)
    // One thread: the check is done already; the folder is opened before the page's canvas.
    if (const int refused = mayStart()) return refused;
#endif
    engine::Log::SetTraceEnabled(opt.trace);
    std::unique_ptr<engine::Backend> backend;
    if (!opt.headless) {
        backend = engine::MakeSdlBackend();
        if (!backend) engine::Log::Info("no window available; running headless");
    }
    if (!backend) {
        if (const int refused = mayStart()) return refused;
        backend = engine::MakeHeadlessBackend();
    }
    backend->SetFullscreen(opt.fullscreen);
#if !defined(__EMSCRIPTEN__)
    backend->HideWindowUntilShown();
#endif
    bool realTime = backend->realTime();
    engine::Engine::Init(std::move(backend));
    const bool opened = engine::Engine::backend()->Init(1280, 720, "Pinyin Pets");
    if (const int refused = mayStart()) {
        engine::Engine::Shutdown();
        return refused;
    }
    if (!opened) {
        engine::Log::Info("window could not be opened; running headless");
        engine::Engine::Init(engine::MakeHeadlessBackend());
        engine::Engine::backend()->Init(1920, 1080, "Pinyin Pets");
        realTime = false;
    }
    engine::Engine::backend()->ShowWindow(hall::kStartGround);
    if (opt.seed) engine::Random::Seed(*opt.seed);
    // The window's microphone (in a browser the page's), opened only when the parents switch
    // listening on.
    if (realTime) {
#if defined(__EMSCRIPTEN__)
        engine::Microphone::SetDeviceFactory(engine::webpage::MakeCaptureDevice);
#else
        engine::Microphone::SetDeviceFactory(engine::MakeSdlCaptureDevice);
#endif
    }

    if (!RegisterGame()) {
        engine::Engine::Shutdown();
        return kExitFailed;
    }
    // The script is read once the game has registered its own verbs.
    engine::PlayScript script;
    if (!opt.script.empty() && !script.Load(opt.script, error)) {
        std::fprintf(stderr, "%s\n", engine::Log::OneLine(error).c_str());
        engine::Engine::Shutdown();
        return kExitFailed;
    }
    // The stored progress is read on a worker while the start screen shows; the settings saved
    // at quit are written while the window closes (and waited for before the process ends).
    DataManager::loadOnWorker = true;
    DataManager::finishWritesAtExit = true;
    // A script that speaks is the microphone.
    if (script.UsesVerb("say") || script.UsesVerb("say-asked")) {
        engine::Microphone::Get().AllowFedInput(true);
    }
    engine::SceneManager::LoadSceneImmediate("logo");
    if (!opt.script.empty()) script.Start();
    // The store file has been read on a worker meanwhile (OpenInBackground); what its reading
    // said is logged plainly too, unless the game asked for a setting before this.
    engine::Log::SetTraceEnabled(false);
    engine::PlayerPrefs::MovedAsideAtOpen();
    engine::Log::SetTraceEnabled(opt.trace);

#if defined(__EMSCRIPTEN__)
    // The browser gets the frame between frames (PauseFrame, YieldFrame), once the frame's
    // saves are made: SDL would also hand over at the swap, before the end of the frame.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    const float frame = engine::Engine::kHeadlessFrame;
    uint64_t last = SDL_GetPerformanceCounter();
    bool first = true;
    uint64_t builtBefore = engine::SceneManager::scenesBuilt();
    while (!engine::Application::quitting()) {
        if (opt.seconds && engine::Time::time() + 1e-9 >= *opt.seconds) break;
        if (!opt.script.empty() && script.finished()) break;
        float dt = frame;
        if (first) {
            // The first frame comes at once, as one frame's step; the pace starts from it.
            first = false;
            last = SDL_GetPerformanceCounter();
        } else if (realTime) {
            uint64_t now = SDL_GetPerformanceCounter();
            double elapsed = static_cast<double>(now - last) / SDL_GetPerformanceFrequency();
            // A screen built at the end of the last frame is shown at once, not a frame later.
            const bool newScreen = engine::SceneManager::scenesBuilt() != builtBefore;
            if (elapsed < frame && !newScreen) {
                engine::PauseFrame(static_cast<uint32_t>((frame - elapsed) * 1000));
                now = SDL_GetPerformanceCounter();
                elapsed = static_cast<double>(now - last) / SDL_GetPerformanceFrequency();
            } else {
                engine::YieldFrame();
            }
            last = now;
            dt = static_cast<float>(std::min(elapsed, 0.1));
            if (opt.seconds)
                dt = static_cast<float>(
                    std::min<double>(dt, *opt.seconds - engine::Time::time() + 1e-6));
        }
        builtBefore = engine::SceneManager::scenesBuilt();
        engine::Engine::Step(dt);
    }
    int code = engine::Application::quitting() ? engine::Application::exitCode() : 0;
    if (engine::Application::quitting() && code == 0) engine::webpage::QuitToStartPage();
    if (!opt.script.empty()) {
        script.Stop();
        if (script.failed()) {
            std::fprintf(stderr, "%s\n", engine::Log::OneLine(script.error()).c_str());
            code = kExitFailed;
        }
    }
    if (!opt.screenshot.empty()) {
        auto* b = engine::Engine::backend();
        if (!b->Screenshot(opt.screenshot))
            engine::Log::Info("screenshot needs a window: " + opt.screenshot);
    }
    engine::Application::Quit(code);  // services save on the way out
    engine::Engine::Shutdown();
    DataManager::FinishWritesAtExit();
    return code;
}
