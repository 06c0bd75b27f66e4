// SDL2 backend: window and renderer, pointer and key events, drawing of sprites, rounded
// panels, reveal materials and text, sound through SDL_mixer, and PNG screenshots.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Owning handles for SDL objects.
struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
    void operator()(Mix_Chunk* p) const { Mix_FreeChunk(p); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexPtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, SdlDeleter>;

constexpr const char* kKaiFile = "/usr/share/fonts/truetype/arphic/ukai.ttc";
constexpr const char* kAndikaFile = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";
constexpr const char* kAndikaBoldFile = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf";
constexpr const char* kSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr int kMaxFontPixels = 512;
constexpr int kMaxChannels = 256;
// The mixer's output: the speech is 22.05 kHz mono, so the device runs at that and every decoded
// clip is kept at (at most) its own size. 512 frames is 23 ms of latency.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 1;
constexpr int kMixBuffer = 512;
constexpr int kChannelBits = 12;  // a play handle keeps the channel in its low bits
constexpr int kDiscSize = 128;    // the anti-aliased disc that rounded corners are cut from
// Frames an unused cached texture survives.
constexpr uint64_t kTextKeepFrames = 300;
constexpr uint64_t kRevealKeepFrames = 120;
constexpr uint64_t kSweepEvery = 60;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

uint32_t Pack(SDL_Color c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}

// A procedural texture's pixels, when they hold a whole width x height RGBA image.
const unsigned char* ProceduralPixels(const Texture& t) {
    if (!t.pixels || t.width <= 0 || t.height <= 0) return nullptr;
    if (t.pixels->size() < static_cast<size_t>(t.width) * t.height * 4) return nullptr;
    return t.pixels->data();
}

// Loads an image file as 32-bit RGBA (byte order R, G, B, A).
SurfacePtr LoadRgba(const fs::path& file) {
    SurfacePtr raw(IMG_Load(file.string().c_str()));
    if (!raw) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

class SdlBackend : public Backend {
  public:
    ~SdlBackend() override { Shutdown(); }

    bool Init(int width, int height, const std::string& title) override;
    void Shutdown() override;
    void PollEvents() override;
    void Render(const std::vector<DrawItem>& items) override;
    bool Screenshot(const fs::path& file) override;
    int PlayClip(const AudioClip& clip, bool loop, float volume) override;
    void StopChannel(int channel) override;
    void SetChannelVolume(int channel, float volume) override;
    void ReleaseClip(const AudioClip& clip) override;
    void SetFullscreen(bool on) override;
    bool fullscreen() const override { return fullscreen_; }
    bool realTime() const override { return true; }
    const char* name() const override { return "sdl"; }

  private:
    struct FileTexture {
        TexPtr tex;  // null when the file could not be loaded
    };
    struct ProceduralTexture {
        std::weak_ptr<Texture> owner;
        TexPtr tex;
        uint64_t version = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    struct RevealKey {
        const void* source = nullptr;
        uint64_t version = 0;
        int threshold = 0;
        uint32_t fg = 0, bg = 0;
        bool operator==(const RevealKey&) const = default;
    };
    struct RevealSlot {
        std::weak_ptr<Texture> texture;
        std::weak_ptr<Material> material;
        TexPtr tex;
        int width = 0, height = 0;
        RevealKey key;
        bool valid = false;
        uint64_t lastUsed = 0;
    };
    struct Field {
        std::vector<unsigned char> rgba;  // empty when the file could not be loaded
        int width = 0, height = 0;
    };
    struct TextEntry {
        TexPtr tex;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    struct FontEntry {
        FontPtr font;
        uint64_t lastUsed = 0;
    };
    struct ChannelState {
        int serial = 0;
    };

    void UpdateScreenSize();
    Vector2 WindowToPixels(float x, float y) const;
    void PushPointer(InputEvent::Type type, Vector2 px, int pointerId);
    // Ends a press whose release will never come (the window lost focus meanwhile).
    void ReleasePointer();
    void PushFocus(bool gained);
    void DrawItems(const std::vector<DrawItem>& items);
    void DrawSprite(const DrawItem& item);
    void DrawRect(const DrawItem& item);
    void DrawText(const DrawItem& item);
    // A point of the item's local space in window pixels.
    SDL_FPoint ToScreen(const DrawItem& item, Vector2 local) const;
    // Draws the local rectangle r of the item, showing the whole of tex (or plain colour).
    void DrawQuad(const DrawItem& item, const Rect& r, SDL_Texture* tex, SDL_Color color);
    SDL_Texture* TextureFor(const TexturePtr& t);
    SDL_Texture* RevealTexture(const TexturePtr& field, const MaterialPtr& material, int& w,
                               int& h);
    const Field* FieldPixels(const TexturePtr& t);
    TTF_Font* FontFor(FontFace face, int pixels, bool bold);
    TextEntry* TextFor(const DrawItem& item, int pixels);
    SDL_Texture* Disc();
    void Sweep();
    void DropTextures();
    int ChannelOf(int handle) const;

    // The window's icon from the asset folder, when it is there.
    void SetWindowIcon();

    bool sdlUp_ = false, ttfUp_ = false, imgUp_ = false, audioUp_ = false;
    bool fullscreen_ = false;
    // A window close in full screen became the back key; SDL's quit that follows it is dropped.
    bool closeAsBack_ = false;
    WindowPtr window_;
    RendererPtr renderer_;
    int pixelW_ = 0, pixelH_ = 0;
    bool snapToPixels_ = false;
    uint64_t frame_ = 0;
    std::vector<DrawItem> last_;

    // Pointer: one at a time (a mouse button or the first finger down).
    enum class PointerSource { None, Mouse, Finger };
    PointerSource pointer_ = PointerSource::None;
    SDL_FingerID finger_ = 0;
    Vector2 lastPointer_;

    std::unordered_map<std::string, FileTexture> fileTextures_;
    // The file texture of each picture object drawn, so that a frame finds it by the object
    // rather than by its file name.
    struct FileTextureOf {
        std::weak_ptr<Texture> owner;
        SDL_Texture* tex = nullptr;
    };
    std::unordered_map<const Texture*, FileTextureOf> fileTextureOf_;
    std::string textKey_;  // the key of the text being looked up, kept for its room
    // The same for the fields of reveal pictures (null: the file could not be read).
    struct FieldOf {
        std::weak_ptr<Texture> owner;
        const Field* field = nullptr;
    };
    std::unordered_map<const Texture*, FieldOf> fieldOf_;
    std::map<const Texture*, ProceduralTexture> procTextures_;
    std::map<std::pair<const Texture*, const Material*>, RevealSlot> reveals_;
    std::unordered_map<std::string, Field> fields_;
    std::unordered_map<std::string, TextEntry> texts_;
    std::map<std::tuple<int, int, bool>, FontEntry> fonts_;
    std::set<int> missingFonts_;
    TexPtr disc_;

    // Whether a channel is still playing the chunk.
    bool ChunkPlaying(const Mix_Chunk* chunk) const;
    // Frees the released chunks that no channel plays any more.
    void FreeReleasedChunks();

    std::unordered_map<std::string, ChunkPtr> chunks_;
    std::vector<std::string> released_;  // chunks to free once their channels are done
    std::vector<ChannelState> channels_;
    int nextSerial_ = 1;
};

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
// the one SDL has loaded; nothing is linked or loaded for this.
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
    SetWindowIcon();
    if (fullscreen_) SDL_SetWindowGrab(window_.get(), SDL_TRUE);
    ttfUp_ = TTF_Init() == 0;
    if (!ttfUp_) Log::Info(std::string("text support missing: ") + TTF_GetError());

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
    return true;
}

void SdlBackend::Shutdown() {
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
    fonts_.clear();
    fieldOf_.clear();
    fields_.clear();
    last_.clear();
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
    // In full screen the pointer stays inside the window.
    SDL_SetWindowGrab(window_.get(), on ? SDL_TRUE : SDL_FALSE);
    UpdateScreenSize();
}

void SdlBackend::DropTextures() {
    fileTextureOf_.clear();
    fileTextures_.clear();
    procTextures_.clear();
    reveals_.clear();
    texts_.clear();
    disc_.reset();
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
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                           ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    PushFocus(ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                PushFocus(ev.type == SDL_APP_DIDENTERFOREGROUND);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                DropTextures();  // their pixels are gone; they are made again on use
                break;
            default:
                break;
        }
    }
    closeAsBack_ = false;
}

// ---- drawing ----

void SdlBackend::Render(const std::vector<DrawItem>& items) {
    if (!renderer_) return;
    ++frame_;
    last_ = items;
    DrawItems(items);
    SDL_RenderPresent(renderer_.get());
    if (frame_ % kSweepEvery == 0) Sweep();
}

void SdlBackend::DrawItems(const std::vector<DrawItem>& items) {
    SDL_Renderer* r = renderer_.get();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // The canvas area; what lies outside it stays in the black bars.
    float s = Screen::scale();
    SDL_Rect clip{static_cast<int>(std::lround(pixelW_ / 2.0f - Screen::kReferenceWidth / 2 * s)),
                  static_cast<int>(std::lround(pixelH_ / 2.0f - Screen::kReferenceHeight / 2 * s)),
                  static_cast<int>(std::lround(Screen::kReferenceWidth * s)),
                  static_cast<int>(std::lround(Screen::kReferenceHeight * s))};
    SDL_RenderSetClipRect(r, &clip);
    for (const DrawItem& item : items) {
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                DrawSprite(item);
                break;
            case DrawItem::Kind::Rect:
                DrawRect(item);
                break;
            case DrawItem::Kind::Text:
                DrawText(item);
                break;
        }
    }
    SDL_RenderSetClipRect(r, nullptr);
}

SDL_FPoint SdlBackend::ToScreen(const DrawItem& item, Vector2 local) const {
    Vector2 p = Screen::CanvasToScreen(item.toCanvas.Apply(local));
    // The software renderer draws upright quads as whole-pixel copies, rounding each on its
    // own, which opens seams between neighbours; whole-pixel corners keep them closed.
    if (snapToPixels_) return {std::round(p.x), std::round(p.y)};
    return {p.x, p.y};
}

void SdlBackend::DrawQuad(const DrawItem& item, const Rect& r, SDL_Texture* tex, SDL_Color color) {
    auto at = [&](float x, float y) { return ToScreen(item, {x, y}); };
    // Local y grows upwards, texture rows downwards: the top edge takes the first row.
    std::array<SDL_Vertex, 4> v{{
        {at(r.x, r.y + r.height), color, {0, 0}},
        {at(r.x + r.width, r.y + r.height), color, {1, 0}},
        {at(r.x + r.width, r.y), color, {1, 1}},
        {at(r.x, r.y), color, {0, 1}},
    }};
    // The same two triangles listed clockwise on screen whether or not the item is mirrored:
    // the software renderer turns such quads into plain copies and gets mirrored ones wrong.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    static constexpr int kMirrored[6] = {1, 0, 3, 1, 3, 2};
    bool mirrored = item.toCanvas.a * item.toCanvas.d - item.toCanvas.b * item.toCanvas.c < 0;
    SDL_RenderGeometry(renderer_.get(), tex, v.data(), 4, mirrored ? kMirrored : kIndices, 6);
}

void SdlBackend::DrawSprite(const DrawItem& item) {
    const MaterialPtr& mat = item.material;
    TexturePtr main = mat ? mat->mainTexture() : nullptr;
    if (!main && item.sprite) main = item.sprite->texture;
    if (!main) return;
    if (mat && mat->shader() == "reveal") {
        int w = 0, h = 0;
        SDL_Texture* tex = RevealTexture(main, mat, w, h);
        if (!tex) return;
        SDL_Color c{255, 255, 255, ToByte(item.color.a)};
        DrawQuad(item, item.local, tex, c);
        return;
    }
    SDL_Texture* tex = TextureFor(main);
    if (!tex) return;
    DrawQuad(item, item.local, tex, ToSdl(item.color));
}

void SdlBackend::DrawRect(const DrawItem& item) {
    SDL_Color c = ToSdl(item.color);
    const Rect& r = item.local;
    float radius = std::min({item.cornerRadius, std::fabs(r.width) / 2, std::fabs(r.height) / 2});
    SDL_Texture* disc = radius > 0 ? Disc() : nullptr;
    if (!disc) {
        DrawQuad(item, r, nullptr, c);
        return;
    }
    // Nine cells: the corners are quarters of the disc, the edges its middle row or column
    // (which gives them the same soft border), the centre its solid middle.
    const float xs[4] = {r.x, r.x + radius, r.x + r.width - radius, r.x + r.width};
    const float ys[4] = {r.y + r.height, r.y + r.height - radius, r.y + radius, r.y};  // top down
    const float us[4] = {0, 0.5f, 0.5f, 1};
    std::array<SDL_Vertex, 16> v;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            v[static_cast<size_t>(j * 4 + i)] = {ToScreen(item, {xs[i], ys[j]}), c, {us[i], us[j]}};
        }
    }
    std::array<int, 54> idx;
    size_t n = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            int a = j * 4 + i, b = a + 1, d = a + 4, e = a + 5;
            for (int k : {a, b, e, a, e, d}) idx[n++] = k;
        }
    }
    SDL_RenderGeometry(renderer_.get(), disc, v.data(), 16, idx.data(), 54);
}

SDL_Texture* SdlBackend::Disc() {
    if (disc_) return disc_.get();
    std::vector<uint32_t> px(static_cast<size_t>(kDiscSize) * kDiscSize);
    const float c = kDiscSize / 2.0f;
    for (int y = 0; y < kDiscSize; ++y) {
        for (int x = 0; x < kDiscSize; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            auto a = static_cast<uint32_t>(std::lround(std::clamp(c - d, 0.0f, 1.0f) * 255));
            px[static_cast<size_t>(y * kDiscSize + x)] = 0x00FFFFFFu | a << 24;  // ARGB
        }
    }
    disc_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STATIC, kDiscSize, kDiscSize));
    if (!disc_) return nullptr;
    SDL_UpdateTexture(disc_.get(), nullptr, px.data(), kDiscSize * 4);
    SDL_SetTextureBlendMode(disc_.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(disc_.get(), SDL_ScaleModeLinear);
    return disc_.get();
}

SDL_Texture* SdlBackend::TextureFor(const TexturePtr& t) {
    if (const unsigned char* px = ProceduralPixels(*t)) {
        ProceduralTexture& e = procTextures_[t.get()];
        if (e.owner.lock() != t) e = ProceduralTexture{};  // a new texture at a freed address
        e.owner = t;
        e.lastUsed = frame_;
        if (e.tex && e.version == t->version && e.width == t->width && e.height == t->height) {
            return e.tex.get();
        }
        if (!e.tex || e.width != t->width || e.height != t->height) {
            e.tex.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STATIC, t->width, t->height));
            if (!e.tex) return nullptr;
            SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
            e.width = t->width;
            e.height = t->height;
        }
        SDL_UpdateTexture(e.tex.get(), nullptr, px, t->width * 4);
        e.version = t->version;
        return e.tex.get();
    }
    if (t->file.empty()) return nullptr;
    auto known = fileTextureOf_.find(t.get());
    if (known != fileTextureOf_.end() && !known->second.owner.owner_before(t) &&
        !t.owner_before(known->second.owner)) {
        return known->second.tex;  // the same object as last time
    }
    std::string key = t->file.string();
    auto it = fileTextures_.find(key);
    if (it == fileTextures_.end()) {
        FileTexture& e = fileTextures_[key];
        SurfacePtr s = LoadRgba(t->file);
        if (s) e.tex.reset(SDL_CreateTextureFromSurface(renderer_.get(), s.get()));
        if (!e.tex) {
            Log::Info("picture could not be loaded: " + key + " (" + IMG_GetError() + ")");
        } else {
            SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
        }
        it = fileTextures_.find(key);
    }
    fileTextureOf_[t.get()] = FileTextureOf{t, it->second.tex.get()};
    return it->second.tex.get();
}

const SdlBackend::Field* SdlBackend::FieldPixels(const TexturePtr& t) {
    if (t->file.empty()) return nullptr;
    auto known = fieldOf_.find(t.get());
    if (known != fieldOf_.end() && !known->second.owner.owner_before(t) &&
        !t.owner_before(known->second.owner)) {
        return known->second.field;
    }
    std::string key = t->file.string();
    auto it = fields_.find(key);
    if (it != fields_.end()) {
        const Field* f = it->second.rgba.empty() ? nullptr : &it->second;
        fieldOf_[t.get()] = FieldOf{t, f};
        return f;
    }
    Field& f = fields_[key];
    SurfacePtr s = LoadRgba(t->file);
    if (!s) {
        Log::Info("reveal picture could not be loaded: " + key + " (" + IMG_GetError() + ")");
        return nullptr;
    }
    f.width = s->w;
    f.height = s->h;
    f.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    SDL_LockSurface(s.get());
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            static_cast<const unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        std::copy(row, row + s->w * 4, f.rgba.begin() + static_cast<ptrdiff_t>(y) * s->w * 4);
    }
    SDL_UnlockSurface(s.get());
    return &f;
}

// A reveal field shown through its material: each pixel in "_Color" where its value (R) is
// at most "_Alpha", else in "_ColorBg", with the field's coverage (A) times that colour's
// alpha. Composed on the CPU into a streaming texture kept per (field, material) and
// recomposed only when the field, the threshold or the colours change.
SDL_Texture* SdlBackend::RevealTexture(const TexturePtr& field, const MaterialPtr& material, int& w,
                                       int& h) {
    const unsigned char* src = ProceduralPixels(*field);
    RevealKey key;
    if (src) {
        w = field->width;
        h = field->height;
        key.source = field->pixels.get();
        key.version = field->version;
    } else {
        const Field* f = FieldPixels(field);
        if (!f) return nullptr;
        src = f->rgba.data();
        w = f->width;
        h = f->height;
        key.source = f;
    }
    float alpha = material->GetFloat("_Alpha");
    key.threshold =
        std::isfinite(alpha) ? static_cast<int>(std::clamp(std::floor(alpha), -1.0f, 255.0f)) : -1;
    SDL_Color fg = ToSdl(material->GetColor("_Color"));
    SDL_Color bg = ToSdl(material->GetColor("_ColorBg"));
    key.fg = Pack(fg);
    key.bg = Pack(bg);

    RevealSlot& slot = reveals_[{field.get(), material.get()}];
    if (slot.texture.lock() != field || slot.material.lock() != material) {
        slot = RevealSlot{};
        slot.texture = field;
        slot.material = material;
    }
    slot.lastUsed = frame_;
    if (slot.valid && slot.key == key && slot.width == w && slot.height == h) return slot.tex.get();
    if (!slot.tex || slot.width != w || slot.height != h) {
        slot.tex.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!slot.tex) return nullptr;
        SDL_SetTextureBlendMode(slot.tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(slot.tex.get(), SDL_ScaleModeLinear);
        slot.width = w;
        slot.height = h;
    }
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot.tex.get(), nullptr, &dst, &pitch) != 0) return nullptr;
    const int threshold = key.threshold;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = src + static_cast<ptrdiff_t>(y) * w * 4;
        auto* out = static_cast<unsigned char*>(dst) + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x, in += 4, out += 4) {
            const SDL_Color& c = in[0] <= threshold ? fg : bg;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = static_cast<unsigned char>((in[3] * c.a + 127) / 255);
        }
    }
    SDL_UnlockTexture(slot.tex.get());
    slot.key = key;
    slot.valid = true;
    return slot.tex.get();
}

TTF_Font* SdlBackend::FontFor(FontFace face, int pixels, bool bold) {
    auto k = std::make_tuple(static_cast<int>(face), pixels, bold);
    auto it = fonts_.find(k);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font.get();
    }
    if (!ttfUp_ || missingFonts_.count(static_cast<int>(face))) return nullptr;
    std::error_code ec;
    auto exists = [&](const char* f) { return fs::exists(f, ec); };
    const char* file = nullptr;
    bool synthBold = bold;
    switch (face) {
        case FontFace::Kai:
            file = kKaiFile;
            break;
        case FontFace::Sans:
            if (exists(kSansFile)) {
                file = kSansFile;
                if (bold && exists(kSansBoldFile)) {
                    file = kSansBoldFile;
                    synthBold = false;
                }
                break;
            }
            [[fallthrough]];
        case FontFace::Andika:
            file = kAndikaFile;
            if (bold && exists(kAndikaBoldFile)) {
                file = kAndikaBoldFile;
                synthBold = false;
            }
            break;
    }
    FontPtr font(TTF_OpenFontIndex(file, pixels, 0));
    if (!font) {
        Log::Info(std::string("font could not be opened: ") + file + " (" + TTF_GetError() + ")");
        missingFonts_.insert(static_cast<int>(face));
        return nullptr;
    }
    if (synthBold) TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    FontEntry& e = fonts_[k];
    e.font = std::move(font);
    e.lastUsed = frame_;
    return e.font.get();
}

// Text is rendered once in white and tinted when drawn, so a colour change or a fade reuses
// the same texture.
SdlBackend::TextEntry* SdlBackend::TextFor(const DrawItem& item, int pixels) {
    bool leftAligned =
        item.alignment == TextAnchor::UpperLeft || item.alignment == TextAnchor::MiddleLeft;
    bool multiLine = item.text.find('\n') != std::string::npos;
    // "<text>\x1f<font>:<pixels>[b][l]", built in kept room.
    std::string& key = textKey_;
    key.assign(item.text);
    char tail[32];
    const int len =
        std::snprintf(tail, sizeof tail, "\x1f%d:%d%s%s", static_cast<int>(item.font), pixels,
                      item.bold ? "b" : "", multiLine && leftAligned ? "l" : "");
    key.append(tail, static_cast<size_t>(std::max(0, len)));
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex ? &it->second : nullptr;
    }
    TextEntry& e = texts_[key];
    e.lastUsed = frame_;
    TTF_Font* font = FontFor(item.font, pixels, item.bold);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr s;
    if (multiLine) {
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
        TTF_SetFontWrappedAlign(font,
                                leftAligned ? TTF_WRAPPED_ALIGN_LEFT : TTF_WRAPPED_ALIGN_CENTER);
#endif
        s.reset(TTF_RenderUTF8_Blended_Wrapped(font, item.text.c_str(), white, 0));
    } else {
        s.reset(TTF_RenderUTF8_Blended(font, item.text.c_str(), white));
    }
    if (!s) return nullptr;  // nothing to show (blank text) or a rendering fault
    e.tex.reset(SDL_CreateTextureFromSurface(renderer_.get(), s.get()));
    if (!e.tex) return nullptr;
    SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
    e.width = s->w;
    e.height = s->h;
    return &e;
}

void SdlBackend::DrawText(const DrawItem& item) {
    // Rasterise at the size the text is shown: the screen's scale times the scale of the
    // objects above the label, so scaled-up labels stay sharp.
    const Affine& m = item.toCanvas;
    float objectScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    float scale = Screen::scale() * (objectScale > 1e-6f ? objectScale : 1.0f);
    if (item.fontSize <= 0 || scale <= 0) return;
    int pixels =
        std::clamp(static_cast<int>(std::lround(item.fontSize * scale)), 1, kMaxFontPixels);
    TextEntry* e = TextFor(item, pixels);
    if (!e) return;
    // The rendered size in the item's local units (the font size is given in those units).
    float k = static_cast<float>(item.fontSize) / pixels;
    float w = e->width * k, h = e->height * k;
    const Rect& r = item.local;
    float x = r.x + (r.width - w) / 2;
    float y = r.y + (r.height - h) / 2;
    switch (item.alignment) {
        case TextAnchor::UpperLeft:
            x = r.x;
            y = r.y + r.height - h;
            break;
        case TextAnchor::UpperCenter:
            y = r.y + r.height - h;
            break;
        case TextAnchor::MiddleLeft:
            x = r.x;
            break;
        case TextAnchor::MiddleCenter:
            break;
        case TextAnchor::LowerCenter:
            y = r.y;
            break;
    }
    DrawQuad(item, {x, y, w, h}, e->tex.get(), ToSdl(item.color));
}

// Forgets textures nobody drew for a while (texts, reveal compositions, procedural pictures
// whose owner is gone) and fonts of sizes no longer in use.
void SdlBackend::Sweep() {
    auto stale = [this](uint64_t lastUsed, uint64_t keep) { return lastUsed + keep < frame_; };
    std::erase_if(texts_,
                  [&](const auto& kv) { return stale(kv.second.lastUsed, kTextKeepFrames); });
    std::erase_if(reveals_, [&](const auto& kv) {
        return kv.second.texture.expired() || kv.second.material.expired() ||
               stale(kv.second.lastUsed, kRevealKeepFrames);
    });
    std::erase_if(fileTextureOf_, [](const auto& kv) { return kv.second.owner.expired(); });
    std::erase_if(fieldOf_, [](const auto& kv) { return kv.second.owner.expired(); });
    std::erase_if(procTextures_, [&](const auto& kv) {
        return kv.second.owner.expired() || stale(kv.second.lastUsed, kTextKeepFrames);
    });
    std::erase_if(fonts_,
                  [&](const auto& kv) { return stale(kv.second.lastUsed, kTextKeepFrames); });
}

// The frame loop draws and presents every frame; a screenshot draws the last frame's items
// again and reads them back before presenting, which works the same on every renderer.
bool SdlBackend::Screenshot(const fs::path& file) {
    if (!renderer_) return false;
    DrawItems(last_);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, pixelW_, pixelH_, 32, SDL_PIXELFORMAT_RGBA32));
    bool ok = s && SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                        s->pitch) == 0;
    SDL_RenderPresent(renderer_.get());
    if (!ok) {
        Log::Info(std::string("screenshot could not be read: ") + SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(s.get(), file.string().c_str()) != 0) {
        Log::Info("screenshot could not be saved: " + file.string() + " (" + IMG_GetError() + ")");
        return false;
    }
    return true;
}

// ---- sound ----

int SdlBackend::PlayClip(const AudioClip& clip, bool loop, float volume) {
    if (!audioUp_ || clip.file.empty()) return -1;
    std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it == chunks_.end()) {
        it = chunks_.emplace(key, ChunkPtr(Mix_LoadWAV(key.c_str()))).first;
        if (!it->second)
            Log::Info("sound could not be loaded: " + key + " (" + Mix_GetError() + ")");
    }
    Mix_Chunk* chunk = it->second.get();
    if (!chunk) return -1;
    std::erase(released_, key);  // wanted again
    int channel = -1;
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        if (!Mix_Playing(i)) {
            channel = i;
            break;
        }
    }
    if (channel < 0) {
        int have = static_cast<int>(channels_.size());
        if (have >= kMaxChannels) return -1;
        int now = Mix_AllocateChannels(std::min(kMaxChannels, std::max(16, have * 2)));
        channels_.resize(static_cast<size_t>(now));
        if (now <= have) return -1;
        channel = have;
    }
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
    // The handle names this play: a stop or volume change for an earlier sound on a reused
    // channel leaves the new one alone.
    int serial = nextSerial_++;
    if (nextSerial_ >= (1 << (30 - kChannelBits))) nextSerial_ = 1;
    channels_[static_cast<size_t>(channel)].serial = serial;
    return serial << kChannelBits | channel;
}

bool SdlBackend::ChunkPlaying(const Mix_Chunk* chunk) const {
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        if (Mix_Playing(i) && Mix_GetChunk(i) == chunk) return true;
    }
    return false;
}

void SdlBackend::ReleaseClip(const AudioClip& clip) {
    if (clip.file.empty()) return;
    std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it == chunks_.end()) return;
    if (!it->second || !ChunkPlaying(it->second.get())) {
        chunks_.erase(it);
    } else if (std::find(released_.begin(), released_.end(), key) == released_.end()) {
        released_.push_back(std::move(key));
    }
}

void SdlBackend::FreeReleasedChunks() {
    std::erase_if(released_, [this](const std::string& key) {
        auto it = chunks_.find(key);
        if (it == chunks_.end()) return true;
        if (it->second && ChunkPlaying(it->second.get())) return false;
        chunks_.erase(it);
        return true;
    });
}

int SdlBackend::ChannelOf(int handle) const {
    if (!audioUp_ || handle < 0) return -1;
    int channel = handle & ((1 << kChannelBits) - 1);
    int serial = handle >> kChannelBits;
    if (channel >= static_cast<int>(channels_.size())) return -1;
    return channels_[static_cast<size_t>(channel)].serial == serial ? channel : -1;
}

void SdlBackend::StopChannel(int handle) {
    int channel = ChannelOf(handle);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channels_[static_cast<size_t>(channel)].serial = 0;
}

void SdlBackend::SetChannelVolume(int handle, float volume) {
    int channel = ChannelOf(handle);
    if (channel < 0) return;
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace

void QuitForLostDisplay() {
    Log::Info("the window's display connection was lost; quitting");
    Application::Quit(0);
}

std::unique_ptr<Backend> MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace engine
