// The play-script runner and its built-in verbs.
#include "engine/PlayScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Portability.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace engine {
namespace {

// Runs play scripts: text is parsed into lines checked against a table of verbs, then one command
// after another is stepped from an end-of-frame hook. Load reads a file and hands it to Parse,
// which refuses unknown verbs and bad arguments before anything runs; Start hooks OnFrame in, and
// Stop takes it out. A verb gets a fresh Context each frame and reports done or an error, while
// the runner keeps the position, frame count and start time. The verb table and the list of heard
// sounds are shared by all runners, so a verb must be registered before a script using it is
// parsed.
std::map<std::string, PlayScript::Verb>& Verbs();

// Returns the complaint, or an empty string when argument i is a number. An index past the end
// also passes, as counting arguments is Parse's job and is done before any check runs.
std::string NeedsNumber(const ScriptLine& l, size_t i) {
    float f;
    if (i < l.args.size() && !PlayScript::ParseFloat(l.args[i], f)) {
        return "'" + l.args[i] + "' is not a number";
    }
    return {};
}

// Fills the map it is given instead of calling Verbs(), which is still initialising its static at
// this point and must not be entered again.
void RegisterBuiltins(std::map<std::string, PlayScript::Verb>& v) {
    v["wait"] = {1, 1,
                 [](const ScriptLine& l) {
                     float s;
                     // ParseFloat already refuses infinities and NaN, either of which would make a
                     // wait that never ends.
                     if (!PlayScript::ParseFloat(l.args[0], s) || s < 0) {
                         return "wait takes a number of seconds, not '" + l.args[0] + "'";
                     }
                     return std::string();
                 },
                 [](PlayScript::Context& c) {
                     float s = 0;
                     PlayScript::ParseFloat(c.line.args[0], s);
                     // The microsecond of slack keeps rounding from costing an extra frame: "wait
                     // 0.5" begun at 2.0 ends on the first frame whose time is at least 2.499999.
                     return Time::time() + 1e-6 >= c.startTime + s;
                 }};
    v["tap"] = {1, 1, nullptr, [](PlayScript::Context& c) {
                    // Static because the Context is rebuilt every frame. The point found on frame
                    // 0 is used again for the release, even if the object has moved or gone by
                    // then.
                    static Vector2 point;
                    if (c.frame == 0) {
                        GameObject* go = GameObject::Find(c.line.args[0]);
                        if (!go) {
                            c.error = "no active object named '" + c.line.args[0] + "'";
                            // The result hardly matters here: OnFrame looks at the error before it
                            // looks at done.
                            return true;
                        }
                        point = PlayScript::ScreenCentreOf(go);
                    }
                    return PlayScript::TapAt(c, point);
                }};
    v["drag"] = {3, 3,
                 [](const ScriptLine& l) {
                     auto e = NeedsNumber(l, 1);
                     return e.empty() ? NeedsNumber(l, 2) : e;
                 },
                 [](PlayScript::Context& c) {
                     // Both ends are fixed on frame 0 and kept for the later frames, so an object
                     // that follows the pointer does not shift its own path.
                     static Vector2 from, to;
                     // Twelve moves make a drag of 14 frames: press on frame 0, moves on 1 to 12,
                     // release on 13.
                     constexpr int kSteps = 12;
                     if (c.frame == 0) {
                         GameObject* go = GameObject::Find(c.line.args[0]);
                         if (!go) {
                             c.error = "no active object named '" + c.line.args[0] + "'";
                             return true;
                         }
                         float x = 0, y = 0;
                         PlayScript::ParseFloat(c.line.args[1], x);
                         PlayScript::ParseFloat(c.line.args[2], y);
                         from = PlayScript::ScreenCentreOf(go);
                         // The target is an absolute canvas position, not an offset from the
                         // object.
                         to = Screen::CanvasToScreen({x, y});
                     }
                     return PlayScript::DragAlong(c, from, to, kSteps);
                 }};
    v["press-back"] = {0, 0, nullptr, [](PlayScript::Context&) {
                           InputEvent e;
                           e.type = InputEvent::Type::KeyDown;
                           e.key = KeyCode::Escape;
                           Input::Push(e);
                           return true;
                       }};
    v["expect-scene"] = {1, 1, nullptr, [](PlayScript::Context& c) {
                             auto name = SceneManager::activeSceneName();
                             if (name != c.line.args[0]) {
                                 c.error = "expected scene '" + c.line.args[0] +
                                           "', the scene is '" + name + "'";
                             }
                             return true;
                         }};
    // expect-text NAME TEXT: the active object NAME (or a child of it) shows a text holding
    // TEXT.
    v["expect-text"] = {2, 2, nullptr, [](PlayScript::Context& c) {
                            GameObject* go = GameObject::Find(c.line.args[0]);
                            if (!go) {
                                c.error = "no active object named '" + c.line.args[0] + "'";
                                return true;
                            }
                            std::string shown;
                            for (Text* t : go->GetComponentsInChildren<Text>()) {
                                // A match in one text is enough. TEXT is a single word, since
                                // Parse splits arguments at whitespace.
                                if (t->text.find(c.line.args[1]) != std::string::npos) return true;
                                shown += (shown.empty() ? "" : " | ") + t->text;
                            }
                            c.error = "'" + c.line.args[0] + "' does not show '" + c.line.args[1] +
                                      "'; it shows: " + (shown.empty() ? "no text" : shown);
                            return true;
                        }};
    v["expect-sound"] = {1, 1, nullptr, [](PlayScript::Context& c) {
                             auto& heard = PlayScript::SoundsHeard();
                             bool found = false;
                             for (auto& s : heard) found = found || s == c.line.args[0];
                             if (!found) {
                                 std::string list;
                                 for (auto& s : heard) list += (list.empty() ? "" : ", ") + s;
                                 c.error = "expected sound '" + c.line.args[0] +
                                           "', heard: " + (list.empty() ? "nothing" : list);
                             }
                             // Cleared whether or not the sound was found, so each check covers
                             // only what was heard since the previous one.
                             heard.clear();
                             return true;
                         }};
    v["screenshot"] = {1, 1, nullptr, [](PlayScript::Context& c) {
                           Backend* b = Engine::backend();
                           if (!b || !b->Screenshot(c.line.args[0])) {
                               // Only logged, with no error set, so the script goes on without the
                               // picture.
                               Log::Info("screenshot not taken (no window): " + c.line.args[0]);
                           }
                           return true;
                       }};
}

std::map<std::string, PlayScript::Verb>& Verbs() {
    // Built on the first call, so an app verb registered during static initialisation still finds
    // the table ready, with the built-ins already in it.
    static std::map<std::string, PlayScript::Verb> v = [] {
        std::map<std::string, PlayScript::Verb> m;
        RegisterBuiltins(m);
        return m;
    }();
    return v;
}

}  // namespace

bool PlayScript::UsesVerb(const std::string& verb) const {
    for (const auto& l : lines_)
        if (l.verb == verb) return true;
    return false;
}

// A name already in the table is replaced, built-in verbs included.
void PlayScript::RegisterVerb(const std::string& name, Verb verb) {
    Verbs()[name] = std::move(verb);
}

bool PlayScript::ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = FromChars(b, e, out);
    // The whole string must be used up: "1.5" passes, while "1.5s" fails because reading stops at
    // the "s".
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Takes a whole decimal integer; "+5" and values beyond int are refused. Use out only on true:
// "12x" returns false yet leaves 12 in it.
bool PlayScript::ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string>& PlayScript::SoundsHeard() {
    static std::vector<std::string> heard;
    return heard;
}

Vector2 PlayScript::ScreenCentreOf(GameObject* go) {
    Transform* t = go->transform();
    // The rectangle's centre is in the object's own space, so it goes through the object's
    // transform to the canvas before being turned into screen coordinates.
    Vector2 c = t->LocalToWorld().Apply(t->rect().center());
    return Screen::CanvasToScreen(c);
}

bool PlayScript::TapAt(Context& c, Vector2 screen) {
    if (c.frame == 0) {
        Input::Push({InputEvent::Type::PointerDown, screen});
        return false;
    }
    Input::Push({InputEvent::Type::PointerUp, screen});
    return true;
}

bool PlayScript::DragAlong(Context& c, Vector2 from, Vector2 to, int steps) {
    if (c.frame == 0) {
        Input::Push({InputEvent::Type::PointerDown, from});
        return false;
    }
    // With 12 steps, frame 3 gives k = 0.25 and frame 12 gives exactly 1, so the pointer is at the
    // target before the release. With steps at 0 this branch is skipped and nothing is divided by
    // zero.
    if (c.frame <= steps) {
        const float k = static_cast<float>(c.frame) / static_cast<float>(steps);
        Input::Push({InputEvent::Type::PointerMove, from + (to - from) * k});
        return false;
    }
    Input::Push({InputEvent::Type::PointerUp, to});
    return true;
}

bool PlayScript::Load(const std::string& path, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "script: line 0: '" + path + "' " + why;
        return false;
    };
    // Non-blocking, so that a pipe or a device is refused below instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "script: line 0: cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    std::string text;
    std::string why;
    // Examines the open descriptor, not the path, so the file judged is the very one read below.
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be examined: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxScriptBytes) {
        why = "is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    } else {
        // Reads at most one byte past the limit, whatever the size said.
        text.resize(kMaxScriptBytes + 1);
        size_t got = 0;
        // A read may return fewer bytes than asked for, so it repeats until end of file or a full
        // buffer; an interrupted read is tried again.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        // The buffer holds one byte more than the limit, so filling it proves the file too large
        // even if it grew after its size was taken.
        if (why.empty() && got > kMaxScriptBytes) {
            why = "is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        }
    }
    ::close(fd);
    if (!why.empty()) return fail(why);
    return Parse(text, error);
}

bool PlayScript::Parse(const std::string& text, std::string& error) {
    lines_.clear();
    if (text.size() > kMaxScriptBytes) {
        error = "script: line 0: the script is larger than " + std::to_string(kMaxScriptBytes) +
                " bytes";
        return false;
    }
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so that errors give the line number of the text as
        // written.
        ++number;
        // Measured before the comment is cut off, so a long comment counts towards the limit.
        if (raw.size() > kMaxLineBytes) {
            error = "script: line " + std::to_string(number) + ": the line is longer than " +
                    std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        // A "#" starts a comment even inside a word, so no argument can contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        ScriptLine line;
        line.number = number;
        if (!(words >> line.verb)) continue;
        std::string w;
        while (words >> w) line.args.push_back(w);
        auto it = Verbs().find(line.verb);
        auto fail = [&](const std::string& why) {
            error = "script: line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (it == Verbs().end()) return fail("unknown command '" + line.verb + "'");
        const Verb& v = it->second;
        if (line.args.size() < v.minArgs || line.args.size() > v.maxArgs) {
            return fail(line.verb + " takes " + std::to_string(v.minArgs) +
                        (v.maxArgs != v.minArgs ? " to " + std::to_string(v.maxArgs) : "") +
                        " argument(s), not " + std::to_string(line.args.size()));
        }
        // A verb without a check holds an empty function, and calling that would throw.
        if (v.check) {
            std::string why = v.check(line);
            if (!why.empty()) return fail(why);
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

void PlayScript::Start() {
    index_ = 0;
    frame_ = 0;
    startTime_ = Time::time();
    // An empty script is finished at once, which keeps OnFrame from indexing an empty list.
    finished_ = lines_.empty();
    error_.clear();
    SoundsHeard().clear();
    observer_ = Log::AddObserver([](std::string_view kind, std::string_view text) {
        if (kind == "sound") SoundsHeard().emplace_back(text);
    });
    // The hook holds a pointer to this runner, so call Stop before the runner is destroyed, and
    // before another Start, which would overwrite both handles.
    hook_ = Engine::AddEndOfFrame([this] { OnFrame(); });
}

void PlayScript::Stop() {
    if (hook_) Engine::RemoveEndOfFrame(hook_);
    if (observer_) Log::RemoveObserver(observer_);
    // Zero means not registered, so a second Stop does nothing. The finished state and error stay
    // readable.
    hook_ = observer_ = 0;
}

void PlayScript::OnFrame() {
    // Instant commands run back to back in one frame; a command that takes frames ends it.
    while (!finished_) {
        const ScriptLine& line = lines_[index_];
        Context c{line, frame_, startTime_, {}};
        // Parse let through only verbs found in the table, so this lookup does not add an empty
        // entry.
        bool done = Verbs()[line.verb].step(c);
        if (!c.error.empty()) {
            error_ = "script: line " + std::to_string(line.number) + ": " + c.error;
            finished_ = true;
            return;
        }
        if (!done) {
            ++frame_;
            return;
        }
        // Must be read before frame_ is reset for the next command.
        bool tookFrames = frame_ > 0;
        ++index_;
        frame_ = 0;
        startTime_ = Time::time();
        if (index_ >= lines_.size()) {
            finished_ = true;
            return;
        }
        // Verbs named here end the frame even when done on their frame 0, as "wait 0" and
        // press-back are; other instant verbs run on. After a wait, two expect lines and the press
        // of a following tap thus share the next frame.
        if (tookFrames || line.verb == "wait" || line.verb == "tap" || line.verb == "drag" ||
            line.verb == "press-back") {
            return;  // the next command starts on the next frame
        }
    }
}

}  // namespace engine
