// Play-script verbs of the practice round: answer it, choose the next kind, and check the kind
// asked and the review boxes.
#include "game/practice/PracticeVerbs.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayScript.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/practice/PracticeLayout.h"
#include "game/practice/PracticeRound.h"
#include "game/practice/WriteKind.h"
#include "game/save/PracticeStore.h"

namespace practice {

namespace {

using engine::PlayScript;
using engine::ScriptLine;

// An absent argument leaves the fallback standing. The parse result can be ignored because both
// verbs that read a limit here have SecondsArg as their check on the same argument.
float Seconds(const ScriptLine& l, size_t i, float fallback) {
    float s = fallback;
    if (i < l.args.size()) PlayScript::ParseFloat(l.args[i], s);
    return s;
}

// Returns an empty string when the argument is acceptable, otherwise the message to report. A
// missing argument passes, and so does 0; a negative number is refused.
std::string SecondsArg(const ScriptLine& l, size_t i) {
    float s = 0;
    if (i < l.args.size() && (!PlayScript::ParseFloat(l.args[i], s) || s < 0)) {
        return l.verb + " takes a number of seconds, not '" + l.args[i] + "'";
    }
    return {};
}

// "31" is letter 31 (tone 0); "31-2" is letter 31 in tone 2.
bool ParseItem(const std::string& text, ItemKey& out) {
    // Without a dash, substr takes the whole text and tone stays 0, so "31" and "31-0" give the
    // same key; "31-5" is refused.
    const size_t dash = text.find('-');
    int id = 0, tone = 0;
    if (!PlayScript::ParseInt(text.substr(0, dash), id)) return false;
    if (dash != std::string::npos &&
        (!PlayScript::ParseInt(text.substr(dash + 1), tone) || tone < 0 || tone > 4)) {
        return false;
    }
    // Written only on success, so a refused text leaves the caller's key as it was.
    out = {id, tone};
    return true;
}

std::string Where() {
    return " (scene '" + engine::SceneManager::activeSceneName() + "')";
}

// A write question answered by a script: each stroke that waits is dragged along its path,
// a few points a frame, pass after pass, until the tracing round ends.
struct WriteDrive {
    bool on = false;
    int asked = 0;  // the round's question count when the drive began
    // Screen points of the stroke being dragged; not empty exactly while the pointer is held down.
    std::vector<engine::Vector2> path;
    size_t next = 0;
    double since = 0;  // when the last stroke began (or the drive)
};
// A path of 10 points is pressed at point 0, then dragged over points 1-3, 4-6 and 7-9 in three
// further frames, the last of which also releases.
constexpr size_t kDragPointsPerFrame = 3;

// One step of the drive per frame: false asks for another frame, true ends the line, as a failure
// when c.error is set.
bool DriveWrite(PlayScript::Context& c, PracticeRound* round, WriteDrive& d) {
    if (c.line.args[0] != "right") {
        c.error = "a write question has no wrong answer; trace it aside with trace-stroke";
        return true;
    }
    const double now = engine::Time::time();
    if (!d.on) {
        d = {};
        d.on = true;
        d.asked = round ? round->asked() : 0;
        d.since = now;
    }
    // Question and tracing round are looked up afresh each frame, since either may have gone since
    // the last one. The count must still match, or this line would go on to trace a following
    // write question too.
    const auto* q = round ? dynamic_cast<const WriteQuestion*>(round->question()) : nullptr;
    TraceRound* r = q && round->asked() == d.asked ? q->round() : nullptr;
    if (!r || r->phase() == TraceRound::Phase::Done) {
        d.on = false;  // answered (or gone with Back): the line is done
        return true;
    }
    // A stroke under way is finished before the phase is looked at again.
    if (!d.path.empty()) {
        for (size_t k = 0; k < kDragPointsPerFrame && d.next < d.path.size(); ++k, ++d.next) {
            engine::Input::Push({engine::InputEvent::Type::PointerMove, d.path[d.next]});
        }
        if (d.next < d.path.size()) return false;
        engine::Input::Push({engine::InputEvent::Type::PointerUp, d.path.back()});
        // The empty path marks the pointer as up, so the next frame may look for another stroke.
        d.path.clear();
        return false;
    }
    if (r->phase() == TraceRound::Phase::Waiting && r->CurrentStroke()) {
        d.path = r->StrokeOnScreen(0);
        if (d.path.empty()) return false;
        // Point 0 goes out with the press below, so dragging starts at point 1.
        d.next = 1;
        // Each stroke restarts the limit: with 30 s, strokes begun at 0, 20 and 40 s all pass,
        // though the whole trace takes longer.
        d.since = now;
        engine::Input::Push({engine::InputEvent::Type::PointerDown, d.path.front()});
        return false;
    }
    const float limit = Seconds(c.line, 1, 30);
    if (now >= d.since + limit) {
        c.error = "the write question took no stroke within " +
                  std::to_string(static_cast<int>(limit)) + " s" + Where();
        d.on = false;
        return true;
    }
    return false;
}

}  // namespace

// Each verb gives its least and greatest argument count, an optional check of the arguments, and a
// step that is called again until it returns true.
void RegisterPracticeVerbs() {
    PlayScript::RegisterVerb(
        "answer-practice",
        {1, 2,
         [](const ScriptLine& l) {
             if (l.args[0] != "right" && l.args[0] != "wrong") {
                 return "answer-practice takes right or wrong, not '" + l.args[0] + "'";
             }
             return SecondsArg(l, 1);
         },
         [](PlayScript::Context& c) {
             // The handler captures nothing, so what must last from one frame to the next is kept
             // in statics.
             static engine::Vector2 point;
             static int tapFrame = -1;
             static WriteDrive drive;
             if (c.frame == 0) drive = {};
             // A frame number below tapFrame means the value was left by an earlier line: 12 left
             // over, then a new line at frame 0, starts the search again.
             if (tapFrame < 0 || c.frame < tapFrame) {
                 tapFrame = -1;
                 PracticeRound* round = OpenRound();
                 const Question* q = round ? round->question() : nullptr;
                 // A question traced, not touched.
                 if (drive.on || dynamic_cast<const WriteQuestion*>(q)) {
                     // While a drive is on, this is taken even when the question has gone, so that
                     // DriveWrite can end the line instead of the search touching an option of the
                     // next question.
                     return DriveWrite(c, round, drive);
                 }
                 engine::GameObject* target =
                     q ? q->ScriptTarget(c.line.args[0] == "right") : nullptr;
                 // No target yet, or a hidden one, only means waiting. A say question never offers
                 // one, so this verb runs into its limit there.
                 if (target && target->activeInHierarchy()) {
                     // The point is fixed once, so the whole tap lands in one place even if the
                     // option moves or disappears meanwhile.
                     point = PlayScript::ScreenCentreOf(target);
                     tapFrame = c.frame;
                 } else {
                     const float limit = Seconds(c.line, 1, 30);
                     if (engine::Time::time() >= c.startTime + limit) {
                         c.error = "no touchable " + c.line.args[0] + " practice option within " +
                                   std::to_string(static_cast<int>(limit)) + " s" + Where();
                         return true;
                     }
                     return false;
                 }
             }
             // TapAt gets frames counted from the tap's own start: a target found at frame 12
             // makes frame 12 its 0 and frame 13 its 1.
             PlayScript::Context tap{c.line, c.frame - tapFrame, c.startTime, {}};
             const bool done = PlayScript::TapAt(tap, point);
             if (done) tapFrame = -1;
             return done;
         }});
    PlayScript::RegisterVerb("practice-next", {1, 1, nullptr, [](PlayScript::Context& c) {
                                                   if (KindIndex(c.line.args[0]) < 0) {
                                                       c.error = "there is no practice kind '" +
                                                                 c.line.args[0] + "'";
                                                       return true;
                                                   }
                                                   // Only stored here; the question on screen stays,
                                                   // and a second practice-next before the name is
                                                   // taken replaces the first.
                                                   PracticeRound::nextKind = c.line.args[0];
                                                   return true;
                                               }});
    PlayScript::RegisterVerb(
        "expect-practice-kind",
        {1, 2, [](const ScriptLine& l) { return SecondsArg(l, 1); },
         [](PlayScript::Context& c) {
             // Waits for a question that takes an answer, then checks its kind.
             PracticeRound* round = OpenRound();
             const Question* q = round ? round->question() : nullptr;
             if (!q || !q->Answerable()) {
                 const float limit = Seconds(c.line, 1, 30);
                 if (engine::Time::time() < c.startTime + limit) return false;
                 c.error = "no practice question within " +
                           std::to_string(static_cast<int>(limit)) + " s" + Where();
                 return true;
             }
             // A wrong kind fails at once; the verb does not wait for a later question to match.
             if (round->kindName() != c.line.args[0]) {
                 c.error = "the practice question is of kind '" + round->kindName() + "', not '" +
                           c.line.args[0] + "'";
             }
             return true;
         }});
    PlayScript::RegisterVerb(
        "expect-box",
        {2, 2,
         [](const ScriptLine& l) {
             ItemKey item;
             int box = 0;
             if (!ParseItem(l.args[0], item)) {
                 return "expect-box takes a letter id (or id-tone), not '" + l.args[0] + "'";
             }
             if (!PlayScript::ParseInt(l.args[1], box) || box < 0 || box > kBoxes) {
                 return "expect-box takes a box 0 (never practised) to 5, not '" + l.args[1] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             ItemKey item;
             int box = 0;
             // The check parses the same two arguments with the same calls, so the results are not
             // tested again.
             ParseItem(c.line.args[0], item);
             PlayScript::ParseInt(c.line.args[1], box);
             PracticeRound* round = OpenRound();
             // An open round's own book is preferred to the stored one. The copy must outlive e,
             // which Find returns from it.
             const PracticeBook book = round ? round->book() : LoadBook();
             const ReviewEntry* e = book.Find(item);
             // An item without an entry counts as box 0, which is how a script asks for "never
             // practised".
             const int actual = e ? e->box : 0;
             if (actual != box) {
                 c.error = "practice item " + c.line.args[0] + " is in box " +
                           std::to_string(actual) + ", not " + c.line.args[1];
             }
             return true;
         }});
}

}  // namespace practice
