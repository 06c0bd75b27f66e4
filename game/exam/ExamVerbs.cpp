// Play-script verbs of the exam screen, for scripted walks through an exam.
#include <string>

#include "engine/GameObject.h"
#include "engine/PlayScript.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/exam/ExamLayout.h"
#include "game/exam/ExamReportItem.h"
#include "game/exam/ExamScene.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"

namespace {

using engine::GameObject;
using engine::PlayScript;
using engine::ScriptLine;

// Gives an empty string when the argument is a whole number of zero or more, and otherwise the
// message to show: "-1" and "ten" are both turned down. An absent argument passes, since v stays
// 0.
std::string CountArg(const ScriptLine& l, size_t i, const char* what) {
    int v = 0;
    if (i < l.args.size() && (!PlayScript::ParseInt(l.args[i], v) || v < 0)) {
        return l.verb + " takes " + what + ", not '" + l.args[i] + "'";
    }
    return {};
}

// Reads l.args[i] without a bounds check and drops the parse result, so the argument must exist
// and have passed CountArg first.
int Int(const ScriptLine& l, size_t i) {
    int v = 0;
    PlayScript::ParseInt(l.args[i], v);
    return v;
}

// A touchable option of the current question that is right (or wrong), or null.
Alphabet* Option(bool right) {
    GameObject* slots = GameObject::Find(exam::kAnswerPos);
    if (!slots) return nullptr;
    // Once an option is touched, the question takes no other answer.
    for (GameObject* up = slots->parent(); up; up = up->parent()) {
        // Climbs from the answer slots to the nearest ancestor that carries the ExamScene. If none
        // does, the loop runs out and the tiles are searched without this check.
        if (auto* scene = up->GetComponent<ExamScene>()) {
            if (scene->chosen() || scene->answered()) return nullptr;
            break;
        }
    }
    for (Alphabet* tile : slots->GetComponentsInChildren<Alphabet>()) {
        const LetterPtr& l = tile->GetLetter();
        // One comparison serves both wishes: with right false, a tile whose isAnswer is 0 gives
        // false == false and is taken. The first match in child order wins.
        if (tile->canClick() && l && (l->isAnswer == 1) == right) return tile;
    }
    return nullptr;
}

}  // namespace

// A verb's last function is its step: returning false has it called again on a later frame, true
// ends the script line, and text in c.error marks the line as failed.
void RegisterExamVerbs() {
    // expect-hidden NAME: no active object of that name is shown.
    PlayScript::RegisterVerb("expect-hidden", {1, 1, nullptr, [](PlayScript::Context& c) {
                                                   // Looks once and ends the line either way; it does
                                                   // not wait for the object to disappear.
                                                   if (GameObject::Find(c.line.args[0])) {
                                                       c.error =
                                                           "'" + c.line.args[0] + "' is shown";
                                                   }
                                                   return true;
                                               }});
    // expect-silence S: no sound starts for S seconds (what was heard before is let go).
    PlayScript::RegisterVerb(
        "expect-silence",
        {1, 1,
         [](const ScriptLine& l) {
             float s = 0;
             if (!PlayScript::ParseFloat(l.args[0], s) || s <= 0) {
                 return "expect-silence takes a number of seconds, not '" + l.args[0] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             auto& heard = PlayScript::SoundsHeard();
             // Frame 0 is the line's first step. Clearing on later frames too would throw away the
             // very sounds this verb has to catch.
             if (c.frame == 0) heard.clear();
             if (!heard.empty()) {
                 c.error = "heard '" + heard.front() + "' where nothing was to be heard";
                 return true;
             }
             float s = 0;
             PlayScript::ParseFloat(c.line.args[0], s);
             // With a start time of 12 and S of 3, the line goes on until the clock reaches 15,
             // unless a sound ends it sooner.
             return engine::Time::time() >= c.startTime + s;
         }});
    // tap-at X Y: a touch at canvas point (X, Y), origin at the centre, y up; whatever lies
    // there (or nothing) takes it.
    PlayScript::RegisterVerb(
        "tap-at", {2, 2,
                   [](const ScriptLine& l) {
                       float v = 0;
                       for (const std::string& a : l.args) {
                           if (!PlayScript::ParseFloat(a, v)) {
                               return "tap-at takes canvas coordinates, not '" + a + "'";
                           }
                       }
                       return std::string();
                   },
                   [](PlayScript::Context& c) {
                       float x = 0, y = 0;
                       PlayScript::ParseFloat(c.line.args[0], x);
                       PlayScript::ParseFloat(c.line.args[1], y);
                       return PlayScript::TapAt(c, engine::Screen::CanvasToScreen({x, y}));
                   }});
    // answer-exam right|wrong [S]: waits up to S seconds (30 if not given) for such an option,
    // then touches it.
    PlayScript::RegisterVerb(
        "answer-exam",
        {1, 2,
         [](const ScriptLine& l) {
             if (l.args[0] != "right" && l.args[0] != "wrong") {
                 return "answer-exam takes right or wrong, not '" + l.args[0] + "'";
             }
             float s = 0;
             if (l.args.size() > 1 && (!PlayScript::ParseFloat(l.args[1], s) || s < 0)) {
                 return "answer-exam takes a number of seconds, not '" + l.args[1] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             // The step runs anew each frame, so the touch under way is kept in statics; a
             // tapFrame of -1 means none has begun.
             static engine::Vector2 point;
             static int tapFrame = -1;
             // A frame count below tapFrame shows that a new line has started since that touch, so
             // the old one is dropped.
             if (tapFrame < 0 || c.frame < tapFrame) {
                 tapFrame = -1;
                 if (Alphabet* tile = Option(c.line.args[0] == "right")) {
                     // The point is fixed once. Option gives null as soon as the scene has a
                     // chosen letter, so looking the tile up again in mid-touch could lose it.
                     point = PlayScript::ScreenCentreOf(tile->gameObject());
                     tapFrame = c.frame;
                 } else {
                     float limit = 30;
                     if (c.line.args.size() > 1) PlayScript::ParseFloat(c.line.args[1], limit);
                     if (engine::Time::time() >= c.startTime + limit) {
                         c.error = "no touchable " + c.line.args[0] + " option within " +
                                   std::to_string(static_cast<int>(limit)) + " s (scene '" +
                                   engine::SceneManager::activeSceneName() + "')";
                         return true;
                     }
                     return false;
                 }
             }
             // TapAt gets frames counted from the start of the touch: an option found at frame 45
             // gives 0 there and 2 at frame 47.
             PlayScript::Context tap{c.line, c.frame - tapFrame, c.startTime, {}};
             bool done = PlayScript::TapAt(tap, point);
             if (done) tapFrame = -1;
             return done;
         }});
    // expect-last-grade N: the last entry in the stored report list has grade N.
    PlayScript::RegisterVerb(
        "expect-last-grade",
        {1, 1, [](const ScriptLine& l) { return CountArg(l, 0, "a grade"); },
         [](PlayScript::Context& c) {
             // Must come before back(), which is undefined on an empty list.
             if (!DataManager::Instance || DataManager::Instance->MainData.ReportList.empty()) {
                 c.error = "no exam report is stored";
                 return true;
             }
             int grade = DataManager::Instance->MainData.ReportList.back().grade;
             if (grade != Int(c.line, 0)) {
                 c.error = "the last exam's grade is " + std::to_string(grade) + ", not " +
                           c.line.args[0];
             }
             return true;
         }});
    // expect-report-rows N: the report on screen has N rows.
    PlayScript::RegisterVerb(
        "expect-report-rows",
        {1, 1, [](const ScriptLine& l) { return CountArg(l, 0, "a row count"); },
         [](PlayScript::Context& c) {
             GameObject* shown = GameObject::Find("examReport");
             // Stays null both when no such object is found and when it has no ExamReportItem, so
             // the two cases share one error.
             auto* report = shown ? shown->GetComponent<ExamReportItem>() : nullptr;
             if (!report) {
                 c.error =
                     "no report is shown (scene '" + engine::SceneManager::activeSceneName() + "')";
             } else if (report->rowCount() != Int(c.line, 0)) {
                 c.error = "the report shows " + std::to_string(report->rowCount()) +
                           " row(s), not " + c.line.args[0];
             }
             return true;
         }});
}
