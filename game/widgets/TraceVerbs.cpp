// Play-script verbs of the tracing round: tracing a stroke with a drag, and checking the
// round's counts.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/PlayScript.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/widgets/TraceRound.h"

using engine::PlayScript;
using engine::ScriptLine;
using engine::Vector2;

namespace {

constexpr float kWaitSeconds = 10;
// Points of a scripted drag moved through per frame.
constexpr size_t kPointsPerFrame = 3;

// The fallthrough to done is sound only because the check of "expect-trace" refuses unknown names
// when the line is read. A new count needs a branch here and an entry in that check's kinds array,
// or it would be reported as done.
int Count(const TraceRound::Counts& r, const std::string& what) {
    if (what == "pass") return r.pass;
    if (what == "picture") return r.picture;
    if (what == "stroke") return r.stroke;
    if (what == "misses") return r.misses;
    if (what == "helps") return r.helps;
    if (what == "stars") return r.stars;
    if (what == "passes") return r.passes;
    return r.done ? 1 : 0;  // "done"
}

}  // namespace

void RegisterTraceVerbs() {
    // The check judges the arguments, and the step then runs once per frame, returning false to be
    // called again and true when finished. A path of 8 points presses at point 0 on one frame,
    // moves through 1-3 and 4-6 on the next two, then moves to 7 and releases on the fourth.
    PlayScript::RegisterVerb(
        "trace-stroke",
        {1, 2,
         [](const ScriptLine& l) {
             int n = 0;
             float offset = 0;
             if (!PlayScript::ParseInt(l.args[0], n) || n < 1) {
                 return "trace-stroke takes a stroke number from 1, not '" + l.args[0] + "'";
             }
             if (l.args.size() > 1 && !PlayScript::ParseFloat(l.args[1], offset)) {
                 return "trace-stroke takes an offset in grid heights, not '" + l.args[1] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             // These outlive a single call because the drag is spread over frames. A negative
             // began means the pointer is not down yet, and next is the first path point still to
             // be sent.
             static std::vector<Vector2> path;
             static size_t next = 0;
             static int began = -1;
             // A line that starts anew must not carry on a drag left by an earlier one.
             if (c.frame == 0) began = -1;
             if (began < 0) {
                 int n = 0;
                 float offset = 0;
                 // The result can be ignored, since the check has already refused text that does
                 // not parse. The offset stays 0 when the second argument is left out.
                 PlayScript::ParseInt(c.line.args[0], n);
                 if (c.line.args.size() > 1) PlayScript::ParseFloat(c.line.args[1], offset);
                 TraceRound* r = TraceRound::Current();
                 // A round that is missing or not ready for stroke n is no error at first: the
                 // verb tries again each frame until kWaitSeconds have passed since the line
                 // started.
                 if (!r || !r->CanTrace(n)) {
                     if (engine::Time::time() >= c.startTime + kWaitSeconds) {
                         // The round's picture and stroke indexes start at 0, while scripts count
                         // from 1, so both are raised by one for the message.
                         c.error = r ? "stroke " + c.line.args[0] + " of picture " +
                                           std::to_string(r->picture() + 1) +
                                           " cannot be traced within 10 s (stroke " +
                                           std::to_string(r->stroke() + 1) + " waits)"
                                     : "no tracing round is shown (scene '" +
                                           engine::SceneManager::activeSceneName() + "')";
                         return true;
                     }
                     return false;
                 }
                 path = r->StrokeOnScreen(offset);
                 // Point 0 is used up by the press, so the moves begin at point 1.
                 next = 1;
                 began = c.frame;
                 engine::Input::Push({engine::InputEvent::Type::PointerDown, path.front()});
                 return false;
             }
             // The static next advances together with k, so the following frame resumes where this
             // one stopped.
             for (size_t k = 0; k < kPointsPerFrame && next < path.size(); ++k, ++next) {
                 engine::Input::Push({engine::InputEvent::Type::PointerMove, path[next]});
             }
             // The pointer stays down between frames; it is released on the frame that sends the
             // last move.
             if (next < path.size()) return false;
             engine::Input::Push({engine::InputEvent::Type::PointerUp, path.back()});
             began = -1;
             return true;
         }});
    PlayScript::RegisterVerb(
        "expect-trace",
        {2, 2,
         [](const ScriptLine& l) {
             static const char* kinds[] = {"pass",  "picture", "stroke", "misses",
                                           "helps", "stars",   "passes", "done"};
             bool known = false;
             for (const char* k : kinds) known = known || l.args[0] == k;
             int n = 0;
             if (!known) {
                 return "expect-trace checks pass, picture, stroke, misses, helps, stars, "
                        "passes or done, not '" +
                        l.args[0] + "'";
             }
             if (!PlayScript::ParseInt(l.args[1], n) || n < 0) {
                 return "expect-trace takes a count, not '" + l.args[1] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             int want = 0;
             PlayScript::ParseInt(c.line.args[1], want);
             // The counts are compared once, without waiting, and the verb ends whether they match
             // or not. A script checks a finished round with "done 1", since Count turns the flag
             // into 1 or 0.
             if (int got = Count(TraceRound::LastCounts(), c.line.args[0]); got != want) {
                 c.error = "the tracing round's " + c.line.args[0] + " is " + std::to_string(got) +
                           ", not " + c.line.args[1];
             }
             return true;
         }});
}
