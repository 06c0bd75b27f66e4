// The SDL backend's window and events: start and shutdown of SDL and its add-ons, the
// window's icon and full screen, and the translation of mouse, touch, key and window events
// into the input queue.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SdlBackend.h"

namespace engine {
namespace sdl {
namespace {

// The mixer's output: the speech is 22.05 kHz mono, so the device runs at that and every decoded
// clip is kept at (at most) its own size. 512 frames is 23 ms of latency.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 1;
constexpr int kMixBuffer = 512;

}  // namespace

bool SdlBackend::Init(int width, int height, const std::string& title) {
    if (renderer_) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back button as a key
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Info(std::string("SDL could not start: ") + SDL_GetError());
        return false;
    }
    sdlUp_ = true;
    WatchDisplayConnection();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hidden_) flags |= SDL_WINDOW_HIDDEN;
    if (fullscreen_) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Opened at the desktop's size, so the window covers the screen even where no window
        // manager resizes it.
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        }
    }
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, width), std::max(1, height), flags));
    if (!window_) {
        Log::Info(std::string("window could not be created: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) {
        Log::Info(std::string("renderer could not be created: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    snapToPixels_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                    (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    UpdateScreenSize();

    imgUp_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!imgUp_) Log::Info(std::string("PNG support missing: ") + IMG_GetError());
    makeNew_ = true;  // the first frame first; the icon after it
    if (fullscreen_ && !hidden_) SDL_SetWindowGrab(window_.get(), SDL_TRUE);
    ttfUp_ = TTF_Init() == 0;
    if (!ttfUp_) Log::Info(std::string("text support missing: ") + TTF_GetError());

    // A hidden window gets its sound when it shows.
    if (!hidden_) OpenSound();
    return true;
}

void SdlBackend::OpenSound() {
    if (audioUp_) return;
    // Sound is optional: without a device the app runs silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("no sound device; running silent: ") + SDL_GetError());
    } else if (Mix_OpenAudio(kMixRate, MIX_DEFAULT_FORMAT, kMixChannels, kMixBuffer) != 0) {
        Log::Info(std::string("no sound device; running silent: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        audioUp_ = true;
        channels_.assign(static_cast<size_t>(Mix_AllocateChannels(16)), ChannelState{});
    }
}

void SdlBackend::Shutdown() {
    StopPrefetch();
    JoinMemoryWorker();
    TakePrefetchedClips(true);
    if (audioUp_) {
        Mix_HaltChannel(-1);
        chunks_.clear();
        released_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioUp_ = false;
    }
    chunks_.clear();
    channels_.clear();
    DropTextures();
    textsAhead_.clear();
    fonts_.clear();
    fieldOf_.clear();
    fields_.clear();
    last_.clear();
    lastCount_ = 0;
    renderer_.reset();
    window_.reset();
    if (ttfUp_) TTF_Quit();
    ttfUp_ = false;
    if (imgUp_) IMG_Quit();
    imgUp_ = false;
    // Only what Init started: other code in the process may use SDL too.
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlUp_ = false;
    pointer_ = PointerSource::None;
}

void SdlBackend::ShowWindow(const Color& ground) {
    if (!hidden_ || !window_) return;
    hidden_ = false;
    SDL_ShowWindow(window_.get());
    if (fullscreen_) SDL_SetWindowGrab(window_.get(), SDL_TRUE);
    UpdateScreenSize();
    // The ground goes out before anything else, the sound device's opening too: the window
    // never shows empty while the first screen is built. It is not one of the screen's frames.
    if (renderer_) {
        SDL_Renderer* r = renderer_.get();
        const SDL_Rect canvas = CanvasRect();
        const SDL_Color c = ToSdl(ground);
        if (canvas.x <= 0 && canvas.y <= 0 && canvas.x + canvas.w >= pixelW_ &&
            canvas.y + canvas.h >= pixelH_) {
            // The canvas covers the window: a plain clear, which a software renderer does
            // without preparing any drawing code.
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
            SDL_RenderClear(r);
        } else {
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
            SDL_RenderFillRect(r, &canvas);
        }
        SDL_RenderPresent(r);
    }
    OpenSound();
    redraw_ = true;
}

void SdlBackend::SetWindowIcon() {
    if (!imgUp_) return;
    SurfacePtr icon(IMG_Load((Resources::Root() / "icon" / "256.png").string().c_str()));
    if (icon) SDL_SetWindowIcon(window_.get(), icon.get());
}

void SdlBackend::SetFullscreen(bool on) {
    if (!window_) {
        fullscreen_ = on;
        return;
    }
    if (on == fullscreen_) return;
    ReleasePointer();
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Info(std::string("full screen could not be changed: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    redraw_ = true;
    // In full screen the pointer stays inside the window.
    SDL_SetWindowGrab(window_.get(), on ? SDL_TRUE : SDL_FALSE);
    UpdateScreenSize();
}

void SdlBackend::UpdateScreenSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) {
        SDL_GetWindowSize(window_.get(), &w, &h);
    }
    pixelW_ = std::max(1, w);
    pixelH_ = std::max(1, h);
    Screen::SetSize(pixelW_, pixelH_);
}

// Mouse positions come in window coordinates, which differ from pixels on high-density screens.
Vector2 SdlBackend::WindowToPixels(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(pixelW_) / ww : 1.0f;
    float sy = wh > 0 ? static_cast<float>(pixelH_) / wh : 1.0f;
    return {x * sx, y * sy};
}

void SdlBackend::PushPointer(InputEvent::Type type, Vector2 px, int pointerId) {
    lastPointer_ = px;
    InputEvent e;
    e.type = type;
    e.screen = px;
    e.pointerId = pointerId;
    Input::Push(e);
}

void SdlBackend::ReleasePointer() {
    if (pointer_ == PointerSource::None) return;
    pointer_ = PointerSource::None;
    PushPointer(InputEvent::Type::PointerUp, lastPointer_, 0);
}

void SdlBackend::PushFocus(bool gained) {
    if (!gained) ReleasePointer();
    InputEvent e;
    e.type = gained ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
    Input::Push(e);
}

void SdlBackend::PollEvents() {
    if (!sdlUp_) return;
    if (!released_.empty()) FreeReleasedChunks();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: {
                if (closeAsBack_) {
                    closeAsBack_ = false;
                    break;
                }
                InputEvent e;
                e.type = InputEvent::Type::Quit;
                Input::Push(e);
                break;
            }
            case SDL_KEYDOWN: {
                if (ev.key.repeat) break;
                SDL_Keycode sym = ev.key.keysym.sym;
                if (sym == SDLK_F11) {
                    SetFullscreen(!fullscreen_);
                    break;
                }
                InputEvent e;
                e.type = InputEvent::Type::KeyDown;
                if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
                    e.key = KeyCode::Escape;
                } else if (sym == SDLK_LEFT) {
                    e.key = KeyCode::LeftArrow;
                } else if (sym == SDLK_RIGHT) {
                    e.key = KeyCode::RightArrow;
                } else {
                    break;
                }
                Input::Push(e);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive as finger events; SDL's mouse copies of them are skipped.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                if (pointer_ != PointerSource::None) break;
                pointer_ = PointerSource::Mouse;
                PushPointer(InputEvent::Type::PointerDown,
                            WindowToPixels(static_cast<float>(ev.button.x),
                                           static_cast<float>(ev.button.y)),
                            0);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                if (pointer_ != PointerSource::Mouse) break;
                pointer_ = PointerSource::None;
                PushPointer(InputEvent::Type::PointerUp,
                            WindowToPixels(static_cast<float>(ev.button.x),
                                           static_cast<float>(ev.button.y)),
                            0);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || pointer_ == PointerSource::Finger)
                    break;
                PushPointer(InputEvent::Type::PointerMove,
                            WindowToPixels(static_cast<float>(ev.motion.x),
                                           static_cast<float>(ev.motion.y)),
                            0);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a mouse copied as touch
                Vector2 px{ev.tfinger.x * pixelW_, ev.tfinger.y * pixelH_};
                if (ev.type == SDL_FINGERDOWN) {
                    if (pointer_ != PointerSource::None) break;
                    pointer_ = PointerSource::Finger;
                    finger_ = ev.tfinger.fingerId;
                    PushPointer(InputEvent::Type::PointerDown, px, 0);
                } else if (pointer_ == PointerSource::Finger && ev.tfinger.fingerId == finger_) {
                    bool up = ev.type == SDL_FINGERUP;
                    if (up) pointer_ = PointerSource::None;
                    PushPointer(up ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove,
                                px, 0);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE && fullscreen_) {
                    // A child's stray close in full screen asks the quit dialog, as Back does.
                    closeAsBack_ = true;
                    InputEvent e;
                    e.type = InputEvent::Type::KeyDown;
                    e.key = KeyCode::Escape;
                    Input::Push(e);
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                           ev.window.event == SDL_WINDOWEVENT_RESIZED) {
                    UpdateScreenSize();
                    redraw_ = true;
                } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                           ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                           ev.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                           ev.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    redraw_ = true;  // the system wants the window's picture again
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                           ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    PushFocus(ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                PushFocus(ev.type == SDL_APP_DIDENTERFOREGROUND);
                redraw_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                DropTextures();  // their pixels are gone; they are made again on use
                redraw_ = true;
                break;
            case SDL_DISPLAYEVENT:
                redraw_ = true;  // a display came, went or turned
                break;
            default:
                break;
        }
    }
    closeAsBack_ = false;
}

}  // namespace sdl

std::unique_ptr<Backend> MakeSdlBackend() {
    return std::make_unique<sdl::SdlBackend>();
}

}  // namespace engine
