// The SDL backend's class and what its files share: owning handles for SDL objects and the
// colour helpers. Only the backend's own files include it: SdlBackend.cpp (window and events),
// SdlDraw.cpp (drawing and textures), SdlText.cpp (text), SdlMixer.cpp (sound) and
// DisplayWatch.cpp (the display connection's loss).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Backend.h"

namespace engine::sdl {

namespace fs = std::filesystem;

// The time a frame gives to work done ahead for a coming screen: making textures of prefetched
// pictures and rendering labels asked for ahead.
inline constexpr double kAheadBudgetMs = 2.0;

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

inline Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

inline uint32_t Pack(SDL_Color c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}

// A procedural texture's pixels, when they hold a whole width x height RGBA image.
inline const unsigned char* ProceduralPixels(const Texture& t) {
    if (!t.pixels || t.width <= 0 || t.height <= 0) return nullptr;
    if (t.pixels->size() < static_cast<size_t>(t.width) * t.height * 4) return nullptr;
    return t.pixels->data();
}

// Loads an image file as 32-bit RGBA (byte order R, G, B, A).
inline SurfacePtr LoadRgba(const fs::path& file) {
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
    void PauseChannel(int channel, bool pause) override;
    void SetChannelVolume(int channel, float volume) override;
    void ReleaseClip(const AudioClip& clip) override;
    void PrefetchClips(const std::vector<AudioClipPtr>& clips) override;
    void SetFullscreen(bool on) override;
    void HideWindowUntilShown() override { hidden_ = !window_; }
    void ShowWindow(const Color& ground) override;
    bool fullscreen() const override { return fullscreen_; }
    bool realTime() const override { return true; }
    bool draws() const override { return true; }
    uint64_t framesShown() const override { return shown_; }
    void RequestRedraw() override { redraw_ = true; }
    void ScreenChanged() override;
    void Prefetch(const std::vector<TexturePtr>& pictures) override;
    void PrepareTexts(const std::vector<DrawItem>& texts) override;
    uint64_t textsRendered() const override { return textsRendered_; }
    const char* name() const override { return "sdl"; }

  private:
    struct FileTexture {
        TexPtr tex;  // null when the file could not be loaded
        uint64_t lastUsed = 0;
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
    // What of an item's look can change behind the same pointers: its texture's version and
    // a reveal material's values.
    struct ItemState {
        const Texture* texture = nullptr;
        uint64_t version = 0;
        float alpha = 0;
        uint32_t fg = 0, bg = 0;
        bool operator==(const ItemState&) const = default;
    };
    static ItemState StateOf(const DrawItem& item);
    // Whether items look exactly as the last frame shown.
    bool SameAsShown(const std::vector<DrawItem>& items) const;
    void KeepLast(const std::vector<DrawItem>& items);
    // Lets go of the pictures and texts not drawn since the frame `since`.
    void ReleaseUnused(uint64_t since);
    // The canvas's area in the window, in pixels.
    SDL_Rect CanvasRect() const;
    void DrawItems(std::span<const DrawItem> items);
    void DrawSprite(const DrawItem& item);
    void DrawRect(const DrawItem& item);
    void DrawText(const DrawItem& item);
    // A point of the item's local space in window pixels.
    SDL_FPoint ToScreen(const DrawItem& item, Vector2 local) const;
    // Draws the local rectangle r of the item, showing the whole of tex (or plain colour).
    void DrawQuad(const DrawItem& item, const Rect& r, SDL_Texture* tex, SDL_Color color);
    // The file texture of t; null when it is not made yet and `make` is false.
    SDL_Texture* TextureFor(const TexturePtr& t, bool make = true);
    // A picture file's pixels: taken from the prefetch when it holds them (waiting for the one
    // being decoded), else decoded here.
    SurfacePtr DecodePicture(const std::string& key, const fs::path& file);
    // Makes textures of prefetched pictures, then (with `texts`) renders labels asked for
    // ahead, within a small time budget for the frame.
    void MakePrefetched(bool texts);
    // Renders labels asked for ahead while the frame's budget, counted from `start`, lasts.
    void MakeTextsAhead(std::chrono::steady_clock::time_point start);
    // The pixel size a label is rasterised at (the screen's scale times its objects').
    static int TextPixels(const DrawItem& item);
    void StopPrefetch();
    // Adds a decoded picture to the file textures (a null surface: the file could not be read).
    FileTexture& AddFileTexture(const std::string& key, SurfacePtr surface);
    SDL_Texture* RevealTexture(const TexturePtr& field, const MaterialPtr& material, int& w,
                               int& h);
    const Field* FieldPixels(const TexturePtr& t);
    TTF_Font* FontFor(FontFace face, int pixels, bool bold);
    // The text's entry; null when it is not rendered yet and `make` is false.
    TextEntry* TextFor(const DrawItem& item, int pixels, bool make = true);
    SDL_Texture* Disc();
    void Sweep();
    void DropTextures();
    int ChannelOf(int handle) const;

    // Opens the sound device (once), or says why the app runs silent.
    void OpenSound();
    // The window's icon from the asset folder, when it is there.
    void SetWindowIcon();

    bool sdlUp_ = false, ttfUp_ = false, imgUp_ = false, audioUp_ = false;
    bool fullscreen_ = false;
    bool hidden_ = false;  // the window is open but not shown yet
    // A window close in full screen became the back key; SDL's quit that follows it is dropped.
    bool closeAsBack_ = false;
    WindowPtr window_;
    RendererPtr renderer_;
    int pixelW_ = 0, pixelH_ = 0;
    bool snapToPixels_ = false;
    uint64_t frame_ = 0;  // frames drawn
    uint64_t shown_ = 0;
    bool redraw_ = true;  // the system asked for the window to be drawn again
    // The first frame is shown before its texts are rendered and its pictures decoded, which
    // the next frame does; the window's icon is set after it, too.
    bool makeNew_ = true;
    bool leftOut_ = false;  // something was left out of the frame just shown
    // The frame of the last screen change whose unused pictures are still to be let go.
    uint64_t changedAt_ = 0;
    bool releasePending_ = false;
    // Hands the heap's free pages back to the system on a worker (one at a time).
    void GiveBackFreedMemory();
    void JoinMemoryWorker();
    std::thread memoryWorker_;
    std::atomic<bool> memoryGiven_{true};
    // The last frame's items, for a screenshot: slots past lastCount_ keep their text room
    // (their pictures are let go), so that copying a frame in allocates nothing once warm.
    std::vector<DrawItem> last_;
    std::vector<ItemState> lastState_;
    size_t lastCount_ = 0;

    // Pointer: one at a time (a mouse button or the first finger down).
    enum class PointerSource { None, Mouse, Finger };
    PointerSource pointer_ = PointerSource::None;
    SDL_FingerID finger_ = 0;
    Vector2 lastPointer_;

    std::unordered_map<std::string, FileTexture> fileTextures_;
    // Pictures decoded ahead on a worker (in the browser, one a frame on the frame).
    struct PrefetchState {
        std::mutex mutex;
        std::condition_variable done;
        std::deque<std::pair<std::string, fs::path>> queue;
        std::string busy;  // the key being decoded
        std::vector<std::pair<std::string, SurfacePtr>> ready;
        bool running = false;  // the worker is at work
        std::thread worker;
    };
    PrefetchState prefetch_;
    // The file texture of each picture object drawn, so that a frame finds it by the object
    // rather than by its file name.
    struct FileTextureOf {
        std::weak_ptr<Texture> owner;
        FileTexture* entry = nullptr;  // in fileTextures_
    };
    std::unordered_map<const Texture*, FileTextureOf> fileTextureOf_;
    std::string textKey_;              // the key of the text being looked up, kept for its room
    std::deque<DrawItem> textsAhead_;  // labels to render ahead, oldest first
    uint64_t textsRendered_ = 0;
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
    // Entries of texts swept away, kept with their key's room for the next new text, so that a
    // label that changes every frame (a counter) costs no allocation here once warm.
    std::vector<std::unordered_map<std::string, TextEntry>::node_type> spareTexts_;
    std::map<std::tuple<int, int, bool>, FontEntry> fonts_;
    std::set<int> missingFonts_;
    TexPtr disc_;

    // Whether a channel is still playing the chunk.
    bool ChunkPlaying(const Mix_Chunk* chunk) const;
    // Frees the released chunks that no channel plays any more.
    void FreeReleasedChunks();
    // Files the sounds decoded ahead: waits for the worker when `wait`, else only once it is
    // done.
    void TakePrefetchedClips(bool wait);

    // Sounds decoded ahead on a worker; the main thread reads `ready` only after joining it.
    struct ClipPrefetch {
        std::thread worker;
        std::atomic<bool> done{false};
        std::vector<std::pair<std::string, ChunkPtr>> ready;
    };
    ClipPrefetch clipPrefetch_;

    std::unordered_map<std::string, ChunkPtr> chunks_;
    std::vector<std::string> released_;  // chunks to free once their channels are done
    std::vector<ChannelState> channels_;
    int nextSerial_ = 1;
};

// On X11, lets the app quit properly when the display connection breaks (Xlib would end the
// process at once); nothing elsewhere.
void WatchDisplayConnection();

}  // namespace engine::sdl
