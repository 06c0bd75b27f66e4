// Start-up: the wall time from starting the app to its first frame shown (the app run for one
// frame, `--seconds 0.01`) against a bare program that starts SDL, SDL_ttf and SDL_mixer, opens
// a window, a renderer and the sound device, presents one cleared frame and closes; both on
// SDL's offscreen video and dummy sound drivers, run alternately in the same loop. A library
// preloaded into both notes when each frame is shown: "app_ms" and "bare_ms" run to the first
// present, "app_exit_ms" and "bare_exit_ms" to the end of the process (their shutdown too).
// "bare_drawn_ms" is the bare program drawing one plain and one textured quad in its frame: a
// software renderer compiles its drawing code for them at the first present. The app's first
// present is its window's ground (the start screen's sky); "app_screen_ms" is the start screen's
// own first frame, the last one the run shows, against the bare program that draws.
//
// HallFrame does the same up to the hall's first frame (a play script that waits for the hall
// and ends there, so the last frame shown is the hall's first): the start screen's fixed time is
// taken off the app's time before the ratio, so "app_less_logo_ms" minus "bare_ms" is what
// start-up and the hall's build add.
//
// HallWithReports: the app run to the hall and ended (as in HallFrame) on stored progress
// holding 100 exam reports against the same with no stored progress, alternately;
// "reports_minus_none_ms" is what the reports add: the median over the iterations of each
// pair's difference (a run slowed by the machine's other work counts once, not in full),
// beside the medians of each.
//
// IdleHall: the processor time the app takes in five seconds of the hall standing (its pet
// walking; the run to the hall and back subtracted), in percent of one core, against a bare
// program drawing 150 textured quads a frame at the same pace for as long ("bare_cpu_pct").
//
// With PP_BENCH_BEFORE_APP naming another build of the app, each benchmark runs that one too,
// in turn with the others, and reports it as "before_..." beside the app's figures.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchReports.h"
#include "engine/PlayerPrefs.h"
#include "game/hall/LogoScene.h"
#include "game/save/AESEncryption.h"
#include "game/save/AllGameData.h"
#include "game/save/SaveDocument.h"

extern char** environ;

namespace {

std::string gSelf;

// The other build of the app to run beside this one, or "".
std::string BeforeApp() {
    const char* other = std::getenv("PP_BENCH_BEFORE_APP");
    return other ? other : "";
}

// The same arguments for the other build.
std::vector<std::string> WithApp(std::vector<std::string> args, const std::string& app) {
    args[0] = app;
    return args;
}

int RunBare(bool draw) {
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
    SDL_Texture* t = nullptr;
    if (draw) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
        std::vector<uint32_t> px(64 * 64, 0xff8040c0u);
        SDL_UpdateTexture(t, nullptr, px.data(), 64 * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const SDL_Color c{200, 120, 60, 255};
        const SDL_Vertex v[4] = {{{100, 100}, c, {0, 0}},
                                 {{600, 100}, c, {1, 0}},
                                 {{600, 500}, c, {1, 1}},
                                 {{100, 500}, c, {0, 1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
        SDL_RenderGeometry(r, t, v, 4, idx, 6);
    }
    SDL_RenderPresent(r);
    if (t) SDL_DestroyTexture(t);
    Mix_CloseAudio();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    TTF_Quit();
    SDL_Quit();
    return 0;
}

// Draws 150 textured quads a frame at 60 frames a second for five seconds.
int RunBareIdle() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                     720, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r && w) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    std::vector<uint32_t> px(64 * 64, 0xff8040c0u);
    SDL_UpdateTexture(t, nullptr, px.data(), 64 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const Uint64 start = SDL_GetTicks64();
    for (int frame = 0; SDL_GetTicks64() - start < 5000; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < 150; ++i) {
            const SDL_FRect d{static_cast<float>((i * 97 + frame) % 1180),
                              static_cast<float>((i * 53) % 620), 100, 100};
            SDL_RenderCopyF(r, t, nullptr, &d);
        }
        SDL_RenderPresent(r);
        const Uint64 due = start + static_cast<Uint64>((frame + 1) * 1000 / 60);
        const Uint64 now = SDL_GetTicks64();
        if (due > now) SDL_Delay(static_cast<Uint32>(due - now));
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// The processor seconds (user and system) of the last program that Run waited for.
double gChildCpu = 0;
// The milliseconds from its start to the first and the last frame that the last program Run
// waited for showed (negative: it showed none).
double gFirstShown = -1, gLastShown = -1;

std::filesystem::path PresentTimeFile() {
    return std::filesystem::temp_directory_path() /
           ("pp_bench_presents_" + std::to_string(getpid()));
}

// Runs the program to its end; the wall time in milliseconds, or a negative value on failure.
double Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::filesystem::path times = PresentTimeFile();
    std::filesystem::remove(times);
    setenv("LD_PRELOAD", PP_PRESENT_TIMES, 1);
    setenv("PP_PRESENT_TIME_FILE", times.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    unsetenv("LD_PRELOAD");
    unsetenv("PP_PRESENT_TIME_FILE");
    if (spawned != 0) return -1;
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    gFirstShown = gLastShown = -1;
    int64_t shown[2] = {0, 0};
    if (std::ifstream in{times, std::ios::binary};
        in.read(reinterpret_cast<char*>(shown), sizeof shown)) {
        const int64_t from =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        gFirstShown = static_cast<double>(shown[0] - from) / 1e6;
        gLastShown = static_cast<double>(shown[1] - from) / 1e6;
    }
    std::filesystem::remove(times);
    gChildCpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// The median of a[i] - b[i].
double MedianDiff(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d.push_back(a[i] - b[i]);
    return Median(std::move(d));
}

void FirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp_bench_startup_" + std::to_string(getpid()));
    const std::vector<std::string> app = {PP_APP, "--seconds", "0.01", "--data-dir", data.string()};
    const std::vector<std::string> bare = {gSelf, "--bare-sdl"};
    const std::vector<std::string> drawn = {gSelf, "--bare-sdl-drawn"};
    const std::string before = BeforeApp();
    // Per program and run: to its first frame shown, to its end.
    struct Times {
        std::vector<double> shown, last, exit;
        bool Add(double ran) {
            shown.push_back(gFirstShown);
            last.push_back(gLastShown);
            exit.push_back(ran);
            return ran >= 0 && gFirstShown >= 0;
        }
    } appT, bareT, drawnT, beforeT;
    for (auto _ : state) {
        bool ok = bareT.Add(Run(bare));
        ok = appT.Add(Run(app)) && ok;
        ok = drawnT.Add(Run(drawn)) && ok;
        if (!before.empty()) ok = beforeT.Add(Run(WithApp(app, before))) && ok;
        if (!ok) {
            state.SkipWithError("a program failed or showed no frame");
            break;
        }
    }
    std::filesystem::remove_all(data);
    // Medians of the runs, and of the runs' differences to the bare program in the same round.
    if (!before.empty()) {
        state.counters["before_ms"] = Median(beforeT.shown);
        state.counters["before_minus_bare_ms"] = MedianDiff(beforeT.shown, bareT.shown);
        state.counters["before_exit_minus_bare_ms"] = MedianDiff(beforeT.exit, bareT.exit);
    }
    state.counters["app_ms"] = Median(appT.shown);
    state.counters["bare_ms"] = Median(bareT.shown);
    state.counters["bare_drawn_ms"] = Median(drawnT.shown);
    state.counters["ratio"] =
        Median(bareT.shown) > 0 ? Median(appT.shown) / Median(bareT.shown) : 0;
    state.counters["app_minus_bare_ms"] = MedianDiff(appT.shown, bareT.shown);
    state.counters["app_minus_bare_drawn_ms"] = MedianDiff(appT.shown, drawnT.shown);
    state.counters["app_screen_ms"] = Median(appT.last);
    state.counters["app_screen_minus_bare_drawn_ms"] = MedianDiff(appT.last, drawnT.shown);
    if (!before.empty()) {
        state.counters["before_screen_minus_bare_drawn_ms"] =
            MedianDiff(beforeT.last, drawnT.shown);
    }
    state.counters["app_exit_ms"] = Median(appT.exit);
    state.counters["bare_exit_ms"] = Median(bareT.exit);
    state.counters["app_exit_minus_bare_ms"] = MedianDiff(appT.exit, bareT.exit);
}
BENCHMARK(FirstFrame)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    const std::string before = BeforeApp();
    // The app's time to its last frame shown (the hall's first) less the logo's, and to its
    // end; the bare program's to its frame, and to its end.
    struct Times {
        std::vector<double> shown, exit;
        // Of the program just run: its frame (the last one shown when `last`), its end.
        bool Add(double ran, bool last, double less) {
            const double shownMs = last ? gLastShown : gFirstShown;
            shown.push_back(shownMs - less);
            exit.push_back(ran - less);
            return ran >= 0 && shownMs >= 0;
        }
    } appT, bareT, beforeT;
    for (auto _ : state) {
        bool ok = bareT.Add(Run(bare), false, 0);
        ok = appT.Add(Run(app), true, logoMs) && ok;
        if (!before.empty()) ok = beforeT.Add(Run(WithApp(app, before)), true, logoMs) && ok;
        if (!ok) {
            state.SkipWithError("a program failed or showed no frame");
            break;
        }
    }
    std::filesystem::remove_all(data);
    if (!before.empty()) {
        state.counters["before_less_logo_ms"] = Median(beforeT.shown);
        state.counters["before_minus_bare_ms"] = MedianDiff(beforeT.shown, bareT.shown);
        state.counters["before_exit_minus_bare_ms"] = MedianDiff(beforeT.exit, bareT.exit);
    }
    state.counters["app_less_logo_ms"] = Median(appT.shown);
    state.counters["bare_ms"] = Median(bareT.shown);
    state.counters["ratio"] =
        Median(bareT.shown) > 0 ? Median(appT.shown) / Median(bareT.shown) : 0;
    state.counters["app_minus_bare_ms"] = MedianDiff(appT.shown, bareT.shown);
    state.counters["app_exit_minus_bare_ms"] = MedianDiff(appT.exit, bareT.exit);
}
BENCHMARK(HallFrame)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stores progress with the given number of exam reports in the data folder, as the app does.
bool StoreReports(const std::filesystem::path& folder, int reports) {
    AllGameData stored;
    stored.AddAllData();
    stored.StarNum.ChangeValue(1);
    for (int n = 0; n < reports; ++n) stored.ReportList.push_back(bench_support::MakeReport(n));
    stored.Save();
    const auto text = AESEncryption::Md5Encrypt(SaveDocument::Write(stored));
    if (!text) return false;
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(folder);
    engine::PlayerPrefs::SetString("pinyin0", *text);
    const bool saved = engine::PlayerPrefs::Save();
    engine::PlayerPrefs::ResetForTests();
    return saved;
}

void HallWithReports(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp_bench_reports_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    const std::filesystem::path script = data / "to_hall.play";
    std::ofstream(script) << "await-scene hall 10\n";
    if (!StoreReports(data / "stored", static_cast<int>(state.range(0)))) {
        state.SkipWithError("the progress could not be stored");
        return;
    }
    // Each run starts from the stored folder as it was made (or from none), whatever the run
    // before it wrote.
    auto args = [&](const std::string& app, const char* folder) {
        const std::filesystem::path run = data / "run";
        std::filesystem::remove_all(run);
        if (std::string(folder) == "reports") {
            std::filesystem::copy(data / "stored", run);
            std::filesystem::remove(run / "running.lock");
        }
        return std::vector<std::string>{app, "--script", script.string(), "--data-dir",
                                        run.string()};
    };
    const std::string before = BeforeApp();
    std::vector<double> with, none, beforeWith, beforeNone;
    for (auto _ : state) {
        const double n = Run(args(PP_APP, "none"));
        const double r = Run(args(PP_APP, "reports"));
        const double bn = before.empty() ? 0 : Run(args(before, "none"));
        const double br = before.empty() ? 0 : Run(args(before, "reports"));
        if (n < 0 || r < 0 || bn < 0 || br < 0) {
            state.SkipWithError("a program failed");
            break;
        }
        with.push_back(r);
        none.push_back(n);
        beforeWith.push_back(br);
        beforeNone.push_back(bn);
    }
    std::filesystem::remove_all(data);
    state.counters["reports_ms"] = Median(with);
    state.counters["none_ms"] = Median(none);
    state.counters["reports_minus_none_ms"] = MedianDiff(with, none);
    if (!before.empty())
        state.counters["before_reports_minus_none_ms"] = MedianDiff(beforeWith, beforeNone);
}
BENCHMARK(HallWithReports)->Arg(100)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void IdleHall(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp_bench_idle_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    const std::filesystem::path there = data / "there.play", stay = data / "stay.play";
    std::ofstream(there) << "await-scene hall 10\n";
    std::ofstream(stay) << "await-scene hall 10\nwait 5\n";
    auto args = [&](const std::string& app, const std::filesystem::path& script) {
        return std::vector<std::string>{app, "--script", script.string(), "--data-dir",
                                        (data / "progress").string()};
    };
    const std::string before = BeforeApp();
    double app = 0, bare = 0, old = 0;
    bool failed = false;
    auto hallCpu = [&](const std::string& program) {
        if (Run(args(program, there)) < 0) failed = true;
        const double toHall = gChildCpu;
        if (Run(args(program, stay)) < 0) failed = true;
        return gChildCpu - toHall;
    };
    for (auto _ : state) {
        app += hallCpu(PP_APP);
        if (Run({gSelf, "--bare-idle"}) < 0) failed = true;
        bare += gChildCpu;
        if (!before.empty()) old += hallCpu(before);
        if (failed) {
            state.SkipWithError("a program failed");
            break;
        }
    }
    std::filesystem::remove_all(data);
    const double n = static_cast<double>(state.iterations());
    state.counters["app_cpu_pct"] = app / n / 5 * 100;
    state.counters["bare_cpu_pct"] = bare / n / 5 * 100;
    if (!before.empty()) state.counters["before_cpu_pct"] = old / n / 5 * 100;
}
BENCHMARK(IdleHall)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-sdl") == 0) return RunBare(false);
    if (argc > 1 && std::strcmp(argv[1], "--bare-sdl-drawn") == 0) return RunBare(true);
    if (argc > 1 && std::strcmp(argv[1], "--bare-idle") == 0) return RunBareIdle();
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
