// The backend under the engine: window, drawing, sound device and events. Two exist: the
// headless one (nothing shown or heard) and the SDL one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/UI.h"

namespace engine {

// One thing to draw, in canvas units (origin at the centre, y up).
struct DrawItem {
    enum class Kind { Sprite, Rect, Text };
    Kind kind = Kind::Rect;
    Affine toCanvas;  // maps the item's local rectangle into the canvas
    Rect local;       // the rectangle in the item's local space
    Color color;
    SpritePtr sprite;      // Sprite
    MaterialPtr material;  // optional
    float cornerRadius = 0;
    // Text
    std::string text;
    int fontSize = 0;
    FontFace font = FontFace::Kai;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual bool Init(int width, int height, const std::string& title) = 0;
    virtual void Shutdown() {}
    // Moves pending window events into the input queue.
    virtual void PollEvents() {}
    virtual void Render(const std::vector<DrawItem>& /*items*/) {}
    virtual bool Screenshot(const std::filesystem::path& /*file*/) { return false; }
    // Sound: returns a channel, or -1.
    virtual int PlayClip(const AudioClip& /*clip*/, bool /*loop*/, float /*volume*/) { return -1; }
    virtual void StopChannel(int /*channel*/) {}
    // Pauses (or resumes) a channel where it is.
    virtual void PauseChannel(int /*channel*/, bool /*pause*/) {}
    virtual void SetChannelVolume(int /*channel*/, float /*volume*/) {}
    // Frees the clip's decoded sound, at once or as soon as no channel plays it any more; a
    // later play decodes it again.
    virtual void ReleaseClip(const AudioClip& /*clip*/) {}
    // Sounds about to be played: the backend decodes them ahead off the frame where it can, so
    // that their first play does not decode on the frame.
    virtual void PrefetchClips(const std::vector<AudioClipPtr>& /*clips*/) {}
    // Full screen at the desktop's resolution (the canvas letterboxed); before Init it sets
    // how the window opens.
    virtual void SetFullscreen(bool /*on*/) {}
    // Before Init: the window opens hidden and shows at ShowWindow (the app opens it while it
    // checks whether it may start at all). A window that was hidden shows the first screen's
    // ground at once, before that screen is built: its canvas filled with `ground`, the bars
    // beside it black, as the screen's own frames draw them.
    virtual void HideWindowUntilShown() {}
    virtual void ShowWindow(const Color& /*ground*/) {}
    virtual bool fullscreen() const { return false; }
    virtual bool realTime() const { return false; }
    // Whether the backend shows frames: the frame loop builds a draw list only for one that does.
    virtual bool draws() const { return false; }
    // Frames shown so far. A frame whose draw list looks the same as the last one shown is
    // neither drawn nor shown; the window is drawn again when the system asks for it.
    virtual uint64_t framesShown() const { return 0; }
    // Asks for the next frame to be drawn and shown even if it looks the same as the last.
    virtual void RequestRedraw() {}
    // A new screen took the place of the last one: pictures it does not draw may be let go.
    virtual void ScreenChanged() {}
    // Pictures a screen about to open will draw: the backend decodes them ahead (off the frame
    // where it can) and makes a few ready in each frame, so that the screen's first frame finds
    // them; one drawn before it is ready is decoded then, as usual.
    virtual void Prefetch(const std::vector<TexturePtr>& /*pictures*/) {}
    // Labels a screen about to open will draw (text items, Engine::CollectTexts): the backend
    // renders them ahead a few in each frame, within the same small time budget, on the thread
    // that draws, so that the screen's first frame finds them ready.
    virtual void PrepareTexts(const std::vector<DrawItem>& /*texts*/) {}
    // Labels rendered so far, drawn or ahead.
    virtual uint64_t textsRendered() const { return 0; }
    virtual const char* name() const = 0;
};

std::unique_ptr<Backend> MakeHeadlessBackend();
// Null when SDL support is not built in.
std::unique_ptr<Backend> MakeSdlBackend();

// The window's display connection is gone (the display server ended, or the window was
// killed): logs one line and quits as a closed window does, so that every quit hook (the
// save among them) runs before the process ends. The window backend calls it when it learns
// of the loss.
void QuitForLostDisplay();

}  // namespace engine
