// Preloaded (LD_PRELOAD) into the programs that the start-up bench runs: every
// SDL_RenderPresent writes the time it returned (CLOCK_MONOTONIC, in nanoseconds) to the file
// named by PP_PRESENT_TIME_FILE, the first present's at byte 0 and the latest one's at byte 8,
// so that the bench times a program's start to its frames shown, apart from its shutdown.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static const int fd = [] {
        const char* file = std::getenv("PP_PRESENT_TIME_FILE");
        return file ? open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    }();
    static bool first = true;
    if (real) real(renderer);
    if (fd < 0) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const int64_t ns = static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    if (first && pwrite(fd, &ns, sizeof ns, 0) == static_cast<ssize_t>(sizeof ns)) first = false;
    if (pwrite(fd, &ns, sizeof ns, sizeof ns) != static_cast<ssize_t>(sizeof ns)) return;
}
