// Play scripts: one command a line ("#" starts a comment), run one after another at the end
// of each frame, driving the app as a child would (touches, the back key) and checking what
// it shows and plays. Verbs beyond the built-in ones are registered by the app.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

struct ScriptLine {
    int number = 0;
    std::string verb;
    std::vector<std::string> args;
};

class PlayScript {
  public:
    // A verb's step runs once per frame until it reports done; frame counts from 0. On
    // failure it sets error (and the script stops).
    struct Context {
        const ScriptLine& line;
        int frame;
        double startTime;
        std::string error;
    };
    using Step = std::function<bool(Context&)>;
    // minArgs..maxArgs arguments; check validates them at load time (empty = fine).
    struct Verb {
        size_t minArgs = 0;
        size_t maxArgs = 0;
        std::function<std::string(const ScriptLine&)> check;
        Step step;
    };
    static void RegisterVerb(const std::string& name, Verb verb);

    // Parses a script; on failure error holds "script: line N: <reason>" (line 0 for a fault
    // of the whole file). Only a readable regular file of at most kMaxScriptBytes, with no
    // line over kMaxLineBytes, is taken.
    static constexpr size_t kMaxScriptBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = 4096;
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, std::string& error);

    // Whether a line of the loaded script uses the verb.
    bool UsesVerb(const std::string& verb) const;

    // Hooks itself into the frame loop.
    void Start();
    void Stop();
    bool finished() const { return finished_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Helpers for verbs.
    static bool ParseFloat(const std::string& s, float& out);
    static bool ParseInt(const std::string& s, int& out);
    // Presses at a screen point on frame 0 and releases on frame 1; done on frame 1.
    static bool TapAt(Context& c, Vector2 screen);
    // Presses at from on frame 0, moves toward to in `steps` equal steps, releases at to on the
    // frame after; done then.
    static bool DragAlong(Context& c, Vector2 from, Vector2 to, int steps);
    static Vector2 ScreenCentreOf(GameObject* go);
    // Sounds started since the last expect-sound.
    static std::vector<std::string>& SoundsHeard();

  private:
    void OnFrame();
    std::vector<ScriptLine> lines_;
    size_t index_ = 0;
    int frame_ = 0;
    double startTime_ = 0;
    bool finished_ = false;
    std::string error_;
    int hook_ = 0;
    int observer_ = 0;
};

}  // namespace engine
