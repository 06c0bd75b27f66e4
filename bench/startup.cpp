// Start-up: the wall time from starting the app to its first frame being done (the app run for
// one frame, `--seconds 0.01`, and closed) against a bare program that starts SDL, SDL_ttf and
// SDL_mixer, opens a window, a renderer and the sound device, presents one cleared frame and
// closes; both on SDL's offscreen video and dummy sound drivers, run alternately in the same
// loop. The "ratio" counter is the app's time over the bare program's.
//
// HallFrame does the same up to the hall's first frame (a play script that waits for the hall
// and ends there): the start screen's fixed time is taken off the app's time before the ratio,
// so "app_less_logo_ms" minus "bare_ms" is what start-up and the hall's build add.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/hall/LogoScene.h"

extern char** environ;

namespace {

std::string gSelf;

int RunBare() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO) != 0) return 1;
    if (TTF_Init() != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                     720, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r && w) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512) != 0) return 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    Mix_CloseAudio();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    TTF_Quit();
    SDL_Quit();
    return 0;
}

// Runs the program to its end; the wall time in milliseconds, or a negative value on failure.
double Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void FirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp_bench_startup_" + std::to_string(getpid()));
    const std::vector<std::string> app = {PP_APP, "--seconds", "0.01", "--data-dir", data.string()};
    const std::vector<std::string> bare = {gSelf, "--bare-sdl"};
    double appTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        const double b = Run(bare);
        const double a = Run(app);
        if (a < 0 || b < 0) {
            state.SkipWithError("a program failed");
            break;
        }
        appTotal += a;
        bareTotal += b;
    }
    std::filesystem::remove_all(data);
    const double n = static_cast<double>(state.iterations());
    state.counters["app_ms"] = appTotal / n;
    state.counters["bare_ms"] = bareTotal / n;
    state.counters["ratio"] = bareTotal > 0 ? appTotal / bareTotal : 0;
    state.counters["app_minus_bare_ms"] = (appTotal - bareTotal) / n;
}
BENCHMARK(FirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void HallFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp_bench_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    const std::filesystem::path script = data / "to_hall.play";
    std::ofstream(script) << "await-scene hall 10\n";
    const std::vector<std::string> app = {PP_APP, "--script", script.string(), "--data-dir",
                                          (data / "progress").string()};
    const std::vector<std::string> bare = {gSelf, "--bare-sdl"};
    const double logoMs = (LogoScene::kNoticeDelay + LogoScene::kHallDelay) * 1000.0;
    double appTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        const double b = Run(bare);
        const double a = Run(app);
        if (a < 0 || b < 0) {
            state.SkipWithError("a program failed");
            break;
        }
        appTotal += a - logoMs;
        bareTotal += b;
    }
    std::filesystem::remove_all(data);
    const double n = static_cast<double>(state.iterations());
    state.counters["app_less_logo_ms"] = appTotal / n;
    state.counters["bare_ms"] = bareTotal / n;
    state.counters["ratio"] = bareTotal > 0 ? appTotal / bareTotal : 0;
    state.counters["app_minus_bare_ms"] = (appTotal - bareTotal) / n;
}
BENCHMARK(HallFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-sdl") == 0) return RunBare();
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
