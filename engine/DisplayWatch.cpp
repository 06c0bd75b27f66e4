// Watching the window's display connection: on X11 a broken connection or a destroyed window
// would end the process inside Xlib; the handlers Xlib calls first quit the app properly.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SdlBackend.h"

namespace engine {
namespace sdl {
namespace {

// Xlib's handler of a broken connection: Xlib ends the process as soon as it returns.
int OnDisplayConnectionLost(void* /*display*/) {
    QuitForLostDisplay();
    return 0;
}

// An X request that fails where nobody expected it (the window destroyed by another client)
// ends the process in the handler that was there before; the app quits properly first.
using ErrorHandler = int (*)(void*, void*);
ErrorHandler previousErrorHandler = nullptr;
int OnDisplayError(void* display, void* error) {
    QuitForLostDisplay();
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// On X11 a broken display connection or a destroyed window ends the process inside Xlib,
// with no event first. The handlers Xlib calls just before let the app quit properly. Xlib is

}  // namespace

void WatchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) {
        Log::Info("the display connection is not watched: Xlib is not loaded");
        return;
    }
    using IOHandler = int (*)(void*);
    using SetIOHandler = IOHandler (*)(IOHandler);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
        set(&OnDisplayConnectionLost);
    }
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"))) {
        ErrorHandler before = set(&OnDisplayError);
        if (before != &OnDisplayError) previousErrorHandler = before;
    }
    dlclose(x11);  // SDL's own reference keeps it loaded
}

}  // namespace sdl

void QuitForLostDisplay() {
    Log::Info("the window's display connection was lost; quitting");
    Application::Quit(0);
}

}  // namespace engine
