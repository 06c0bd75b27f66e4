// Play-script verbs of the runner game: keys, swipes and taps on the track, checks of what
// the screen shows, and steering toward the letters or the obstacles of a run.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayScript.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/RunnerLayout.h"

namespace runner {
namespace {

using engine::GameObject;
using engine::PlayScript;
using engine::ScriptLine;
using engine::Vector2;

// Argument checks return an empty string to accept the line and an error text to refuse it. This
// one reads args[0] without looking at the count, so it fits only verbs registered with exactly
// one argument.
std::string SideArg(const ScriptLine& l) {
    if (l.args[0] == "left" || l.args[0] == "right") return {};
    return l.verb + " takes left or right, not '" + l.args[0] + "'";
}

// Zero passes and negative numbers are refused. The parsed value is thrown away: the verbs read
// the argument again when they run.
std::string CountArg(const ScriptLine& l) {
    int v = 0;
    if (!PlayScript::ParseInt(l.args[0], v) || v < 0) {
        return l.verb + " takes a count, not '" + l.args[0] + "'";
    }
    return {};
}

// Accepts fractions such as 2.5, unlike CountArg, and also zero.
std::string SecondsArg(const ScriptLine& l) {
    float v = 0;
    if (!PlayScript::ParseFloat(l.args[0], v) || v < 0) {
        return l.verb + " takes a number of seconds, not '" + l.args[0] + "'";
    }
    return {};
}

// Looks the controller up anew on every call. When it is gone or disabled, c.error is set and null
// returned; callers then return true, which ends the verb with that error.
PetGameScene* Game(PlayScript::Context& c) {
    PetGameScene* game = PetGameScene::Instance.get();
    if (!game || !game->isActiveAndEnabled()) {
        c.error =
            "no runner game is shown (scene '" + engine::SceneManager::activeSceneName() + "')";
        return nullptr;
    }
    return game;
}

// Sends only the key-down event; no key-up follows it. The press goes through the engine's input
// queue, so the verbs never move the pet themselves.
void PushKey(engine::KeyCode key) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::KeyDown;
    e.key = key;
    engine::Input::Push(e);
}

// Only the sign of y counts. A missing holder, or one at y = 0, is reported as the right lane.
bool PetInLeftLane(PetGameScene* game) {
    GameObject* holder = game->petObj.get();
    return holder && holder->transform()->localPosition().y < 0;
}

// Presses the arrow key toward the lane at y when the pet is not in it yet.
void SteerTo(PetGameScene* game, float laneY) {
    // A laneY of 0 would count as right, so callers must filter out NextLane's "nothing found"
    // first.
    bool wantLeft = laneY < 0;
    // The steering verbs call this every frame; without this return they would push a key each
    // frame even after the lane is reached.
    if (wantLeft == PetInLeftLane(game)) return;
    PushKey(wantLeft ? engine::KeyCode::LeftArrow : engine::KeyCode::RightArrow);
}

// The lane of the nearest object ahead of the pet among list (tested by keep), or 0.
template <typename Keep>
float NextLane(PetGameScene* game, const std::vector<engine::Ref<GameObject>>& list, Keep keep) {
    // Without a holder the answer is 0, the same as for an empty road, so steering simply pauses.
    GameObject* holder = game->petObj.get();
    if (!holder) return 0;
    // Compared directly with the local x of the listed objects, so both must be measured along the
    // same track axis.
    float petX = holder->transform()->localPosition().x;
    float best = 1e9f, lane = 0;
    for (auto& ref : list) {
        GameObject* go = ref.get();
        // Entries whose object is gone are skipped before keep sees them, so keep may use its
        // pointer unchecked.
        if (!go || !keep(go)) continue;
        engine::Vector3 p = go->transform()->localPosition();
        // Far enough ahead to be caught still; near ones first.
        if (p.x < petX - 40 || p.x - petX >= best) continue;
        // With the pet at x = 1000, an item at 950 is dropped (below 960), one at 970 gives best =
        // -30, and one at 1200 then loses because 200 >= -30. At equal distance the earlier list
        // entry stays.
        best = p.x - petX;
        lane = p.y;
    }
    return lane;
}

// Compares the two as plain text and returns true either way: a mismatch fails at once instead of
// waiting for the value to appear.
bool Expect(PlayScript::Context& c, const std::string& what, const std::string& shown,
            const std::string& wanted) {
    if (shown != wanted) c.error = "expected " + what + " " + wanted + ", it shows " + shown;
    return true;
}

// A verb that runs for a number of seconds, calling fn every frame.
template <typename Fn>
PlayScript::Verb ForSeconds(Fn fn) {
    // fn is copied into the stored function, so it must not capture references to locals that end
    // before the script runs.
    return {1, 1, SecondsArg, [fn](PlayScript::Context& c) {
                PetGameScene* game = Game(c);
                if (!game) return true;
                // Runs before the time test, so even a duration of 0 calls fn once.
                fn(game);
                float s = 0;
                PlayScript::ParseFloat(c.line.args[0], s);
                // The small slack lets the verb end on the frame that reaches the time when
                // rounding leaves the clock a hair short.
                return engine::Time::time() + 1e-6 >= c.startTime + s;
            }};
}

}  // namespace

// Each entry gives the least and greatest number of arguments, a check for them and the function
// to run. A function that returns false is called again on a later frame; true finishes the verb.
void RegisterRunnerVerbs() {
    PlayScript::RegisterVerb(
        "press-key", {1, 1,
                      [](const ScriptLine& l) {
                          // Has its own check because SideArg would refuse "back".
                          if (l.args[0] == "left" || l.args[0] == "right" || l.args[0] == "back")
                              return std::string();
                          return "press-key takes left, right or back, not '" + l.args[0] + "'";
                      },
                      [](PlayScript::Context& c) {
                          const std::string& k = c.line.args[0];
                          // Whatever is not left or right becomes Escape, which holds only because
                          // the check above lets nothing but "back" through.
                          PushKey(k == "left"    ? engine::KeyCode::LeftArrow
                                  : k == "right" ? engine::KeyCode::RightArrow
                                                 : engine::KeyCode::Escape);
                          return true;
                      }});
    PlayScript::RegisterVerb("swipe",
                             {1, 1, SideArg, [](PlayScript::Context& c) {
                                  constexpr int kSteps = 6;
                                  // For "left" the sign is -1, so the drag runs from x = 200 to x
                                  // = -200. It rises by only 20 over those 400 units, which keeps
                                  // it clearly sideways.
                                  float sign = c.line.args[0] == "left" ? -1.0f : 1.0f;
                                  Vector2 from = engine::Screen::CanvasToScreen({-sign * 200, 100});
                                  Vector2 to = engine::Screen::CanvasToScreen({sign * 200, 120});
                                  return PlayScript::DragAlong(c, from, to, kSteps);
                              }});
    PlayScript::RegisterVerb(
        "tap-half", {1, 1, SideArg, [](PlayScript::Context& c) {
                         // Canvas x is 0 at the middle, so the sign alone picks the half.
                         float x = c.line.args[0] == "left" ? -500.0f : 500.0f;
                         return PlayScript::TapAt(c, engine::Screen::CanvasToScreen({x, 150}));
                     }});
    PlayScript::RegisterVerb(
        "expect-lane", {1, 1, SideArg, [](PlayScript::Context& c) {
                            PetGameScene* game = Game(c);
                            if (!game) return true;
                            return Expect(c, "the pet in the lane",
                                          PetInLeftLane(game) ? "left" : "right", c.line.args[0]);
                        }});
    PlayScript::RegisterVerb(
        "expect-meter", {1, 1, CountArg, [](PlayScript::Context& c) {
                             PetGameScene* game = Game(c);
                             if (!game) return true;
                             // A missing label is reported as "nothing", which can't equal a
                             // count, so the check fails with a readable message.
                             engine::Text* t = game->meterTxt.get();
                             return Expect(c, "the meter", t ? t->text : "nothing", c.line.args[0]);
                         }});
    // expect-meter-still S: the meter shows the same for S seconds.
    PlayScript::RegisterVerb("expect-meter-still",
                             {1, 1, CountArg, [](PlayScript::Context& c) {
                                  // Static because the function is called afresh each frame and
                                  // has to remember the first reading.
                                  static std::string first;
                                  PetGameScene* game = Game(c);
                                  if (!game) return true;
                                  engine::Text* t = game->meterTxt.get();
                                  const std::string now = t ? t->text : "nothing";
                                  // Overwrites what an earlier use of the verb left behind, so
                                  // each use compares with its own first frame.
                                  if (c.frame == 0) first = now;
                                  // Tested before the time, so a change on the very last frame
                                  // still fails.
                                  if (now != first) {
                                      c.error = "the meter moved from " + first + " to " + now;
                                      return true;
                                  }
                                  int s = 0;
                                  PlayScript::ParseInt(c.line.args[0], s);
                                  // CountArg admits whole numbers only, so fractions of a second
                                  // are not possible here. With 0 the verb ends on its first
                                  // frame.
                                  return engine::Time::time() >= c.startTime + s;
                              }});
    PlayScript::RegisterVerb("expect-run-stars", {1, 1, CountArg, [](PlayScript::Context& c) {
                                                      PetGameScene* game = Game(c);
                                                      if (!game) return true;
                                                      engine::Text* t = game->starTxt.get();
                                                      return Expect(c, "the run's stars",
                                                                    t ? t->text : "nothing",
                                                                    c.line.args[0]);
                                                  }});
    PlayScript::RegisterVerb("expect-collected",
                             {1, 1, CountArg, [](PlayScript::Context& c) {
                                  PetGameScene* game = Game(c);
                                  if (!game) return true;
                                  // Asks the controller for its count rather than reading a label,
                                  // unlike expect-run-stars.
                                  return Expect(c, "letters collected",
                                                std::to_string(game->collected()), c.line.args[0]);
                              }});
    PlayScript::RegisterVerb("expect-pet-voice",
                             {0, 0, nullptr, [](PlayScript::Context& c) {
                                  auto& heard = PlayScript::SoundsHeard();
                                  bool found = std::any_of(heard.begin(), heard.end(), [](auto& s) {
                                      // A match at position 0 means the sound's name begins with
                                      // "pet/"; the same text further on does not count.
                                      return s.rfind("pet/", 0) == 0;
                                  });
                                  if (!found) c.error = "expected a pet's voice, heard none";
                                  // Empties the whole list, other sounds included and also after a
                                  // failure, so the next check hears only what starts later.
                                  heard.clear();
                                  return true;
                              }});
    PlayScript::RegisterVerb("steer-to-letters", ForSeconds([](PetGameScene* game) {
                                 float lane = NextLane(game, game->_itemList, [](GameObject* item) {
                                     // Items without a letter are ignored, even when they are
                                     // nearer.
                                     return PetGameScene::LetterOf(item) != nullptr;
                                 });
                                 // 0 means nothing lies ahead; the pet then keeps its lane.
                                 if (lane != 0) SteerTo(game, lane);
                             }));
    PlayScript::RegisterVerb("steer-to-obstacle", ForSeconds([](PetGameScene* game) {
                                 // Takes every live object in the list, with no further test.
                                 float lane = NextLane(game, game->_basePetList,
                                                       [](GameObject*) { return true; });
                                 if (lane != 0) SteerTo(game, lane);
                             }));
}

}  // namespace runner
