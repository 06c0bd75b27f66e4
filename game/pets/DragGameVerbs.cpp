// Play-script verbs of the drag game and of the saved progress, for scripted walks through
// the app.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayScript.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/save/AESEncryption.h"
#include "game/save/DataManager.h"
#include "game/save/SaveDocument.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/WordCell.h"

namespace drag_game {
namespace {

using engine::GameObject;
using engine::PlayScript;
using engine::ScriptLine;
using engine::Vector2;

// Passed to PlayScript::DragAlong as the number of steps between press and release, so the board
// sees the pointer travel rather than jump from item to eater.
constexpr int kDragSteps = 12;

// Returns an empty string when the argument is acceptable, otherwise the message to report. An
// absent argument passes, because the counts registered with the verb decide how many there must
// be. Negative numbers are refused here, so "drag-item -1" yields "drag-item takes an item number,
// not '-1'" and the run steps need no lower bound check.
std::string IntArg(const ScriptLine& l, size_t i, const char* what) {
    int v = 0;
    if (i < l.args.size() && (!PlayScript::ParseInt(l.args[i], v) || v < 0)) {
        return l.verb + " takes " + what + ", not '" + l.args[i] + "'";
    }
    return {};
}

// Same contract as IntArg, for the optional time limit of the await verbs. Zero is accepted: such
// a wait looks once and fails in that same call if its condition does not hold yet.
std::string SecondsArg(const ScriptLine& l, size_t i) {
    float v = 0;
    if (i < l.args.size() && (!PlayScript::ParseFloat(l.args[i], v) || v < 0)) {
        return l.verb + " takes a number of seconds, not '" + l.args[i] + "'";
    }
    return {};
}

// Reads an argument that IntArg has already accepted, which is why the parse result is ignored.
// There is no bounds check, so i must lie below the verb's required argument count.
int Int(const ScriptLine& l, size_t i) {
    int v = 0;
    PlayScript::ParseInt(l.args[i], v);
    return v;
}

// Unlike Int, this may be asked for an argument the script left out; the fallback is then the
// limit.
float Seconds(const ScriptLine& l, size_t i, float fallback) {
    float v = fallback;
    if (i < l.args.size()) PlayScript::ParseFloat(l.args[i], v);
    return v;
}

// Looks the board up by name on each call instead of keeping a pointer, since the scene may have
// changed between two script lines. On null the error is already set, so a caller only has to end
// its verb.
DragAlphabetGame* Board(PlayScript::Context& c) {
    GameObject* go = GameObject::Find(kBoard);
    auto* game = go ? go->GetComponent<DragAlphabetGame>() : nullptr;
    if (!game)
        c.error =
            "no drag game board is shown (scene '" + engine::SceneManager::activeSceneName() + "')";
    return game;
}

// The n-th item still on the board, or null with the error set.
GameObject* ItemOf(PlayScript::Context& c, int n) {
    DragAlphabetGame* game = Board(c);
    if (!game) return nullptr;
    // n is a position in itemObj, not a lasting identity: once item 0 is eaten, the former item 1
    // answers to 0. Only the upper bound is tested because IntArg has refused negatives. With 3
    // items left, 2 is the last valid number.
    if (n >= static_cast<int>(game->itemObj.size())) {
        c.error = "there is no item " + std::to_string(n) + "; " +
                  std::to_string(game->itemObj.size()) + " item(s) are on the board";
        return nullptr;
    }
    return game->itemObj[static_cast<size_t>(n)].get();
}

Vector2 ScreenCentre(GameObject* go) {
    return PlayScript::ScreenCentreOf(go);
}

// Joins names for the failure messages: "a" and "b" become "a, b", and an empty list reads
// "nothing", so the message still makes sense when no sound was heard.
std::string List(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "nothing" : out;
}

// Each verb is registered with its least and greatest argument count, a check that returns an
// error text or an empty string, and a run step. The run step is called again until it returns
// true; it reports failure by setting c.error before returning true. A verb that spans frames does
// its setup when c.frame is 0.
void RegisterBoardVerbs() {
    // drag-item N: press on the item, move it in steps onto the eater (the pet's spot when a
    // pet eats), release.
    PlayScript::RegisterVerb(
        "drag-item", {1, 1, [](const ScriptLine& l) { return IntArg(l, 0, "an item number"); },
                      [](PlayScript::Context& c) {
                          // Static because the run step is called anew for each frame and its
                          // ordinary locals would be lost. The pair is shared by all drag-item
                          // lines, and each one overwrites it in its own frame 0.
                          static Vector2 from, to;
                          // Both ends are measured once, before the press. The item moves while it
                          // is dragged, so measuring its centre again later would shift the start
                          // of the path.
                          if (c.frame == 0) {
                              GameObject* item = ItemOf(c, Int(c.line, 0));
                              if (!item) return true;
                              // Not tested for null: ItemOf has just found an item through this
                              // same board.
                              DragAlphabetGame* game = Board(c);
                              // The same choice as in DragGameGuide::Path, so the script drags to
                              // the place the hand hint shows: the second rectangle with a pet,
                              // the fixed eater without.
                              GameObject* target =
                                  game->hasPet() ? game->targetObj2.get() : game->targetObj.get();
                              if (!target) {
                                  c.error = "the board has no drop target";
                                  return true;
                              }
                              from = ScreenCentre(item);
                              to = ScreenCentre(target);
                          }
                          // DragAlong works out the current step from the context and its result
                          // says whether the drag is finished, so the verb lasts as long as the
                          // drag does.
                          return PlayScript::DragAlong(c, from, to, kDragSteps);
                      }});
    // tap-item N: a touch on the item; the eater then fetches it.
    PlayScript::RegisterVerb(
        "tap-item", {1, 1, [](const ScriptLine& l) { return IntArg(l, 0, "an item number"); },
                     [](PlayScript::Context& c) {
                         // Kept across frames like the ends of drag-item, so that press and
                         // release land on the same point even if the item moves in between.
                         static Vector2 point;
                         if (c.frame == 0) {
                             GameObject* item = ItemOf(c, Int(c.line, 0));
                             if (!item) return true;
                             point = ScreenCentre(item);
                         }
                         return PlayScript::TapAt(c, point);
                     }});
    PlayScript::RegisterVerb("expect-items",
                             {1, 1, [](const ScriptLine& l) { return IntArg(l, 0, "a count"); },
                              [](PlayScript::Context& c) {
                                  DragAlphabetGame* game = Board(c);
                                  if (!game) return true;
                                  int want = Int(c.line, 0);
                                  // Compared once, without waiting. An item that was tapped still
                                  // counts until the board has taken it out of itemObj, so a
                                  // script has to wait for the eating to finish before it expects
                                  // the lower number.
                                  int have = static_cast<int>(game->itemObj.size());
                                  if (have != want) {
                                      c.error = "expected " + std::to_string(want) +
                                                " item(s) on the board, there are " +
                                                std::to_string(have);
                                  }
                                  return true;
                              }});
    // expect-item N word|letter: what item N carries (the lesson's word, or a letter tile of
    // the lesson's letter).
    PlayScript::RegisterVerb(
        "expect-item",
        {2, 2,
         [](const ScriptLine& l) {
             // The number is checked first, so a line with two bad arguments reports only the
             // first of them.
             if (auto e = IntArg(l, 0, "an item number"); !e.empty()) return e;
             if (l.args[1] != "word" && l.args[1] != "letter") {
                 return "expect-item takes 'word' or 'letter', not '" + l.args[1] + "'";
             }
             // Spelled out as std::string because all returns of a lambda without a declared
             // return type must have the same type; an empty brace pair could not be deduced.
             return std::string();
         },
         [](PlayScript::Context& c) {
             GameObject* item = ItemOf(c, Int(c.line, 0));
             if (!item) return true;
             // Both lists are gathered from the item's whole subtree, and either may be empty.
             // Only the first entry is judged, always after a test for emptiness.
             auto cells = item->GetComponentsInChildren<WordCell>();
             auto tiles = item->GetComponentsInChildren<Alphabet>();
             const std::string& n = c.line.args[0];
             if (c.line.args[1] == "word") {
                 // Null when there is no catalogue. The conditional yields a temporary WordPtr,
                 // and binding it to a const reference keeps it alive to the end of this block.
                 const WordPtr& lesson = AlphabetManeger::Instance
                                             ? AlphabetManeger::Instance->GetLearnWord()
                                             : nullptr;
                 // The order matters: this branch rules out a missing cell or word, so the next
                 // one can read the id and text freely. Words are compared by id, not by spelling,
                 // and a missing lesson word counts as a mismatch.
                 if (cells.empty() || !cells.front()->GetWord()) {
                     c.error = "item " + n + " shows no word";
                 } else if (!lesson || cells.front()->GetWord()->id != lesson->id) {
                     c.error = "item " + n + " shows \"" + cells.front()->GetWord()->word +
                               "\", not the lesson's word";
                 }
             } else if (tiles.empty() || !tiles.front()->GetLetter()) {
                 c.error = "item " + n + " shows no letter";
             }
             return true;
         }});
}

// These verbs look once and never wait: they return true on their first call, with c.error set if
// the expectation fails. Most read the live objects in memory; expect-stored-stars instead decodes
// what the settings store holds, so the two star verbs together show whether progress was also
// written.
void RegisterProgressVerbs() {
    PlayScript::RegisterVerb(
        "expect-stars", {1, 1, [](const ScriptLine& l) { return IntArg(l, 0, "a star count"); },
                         [](PlayScript::Context& c) {
                             if (!DataManager::Instance) {
                                 c.error = "no save store";
                                 return true;
                             }
                             int have = DataManager::Instance->MainData.StarNum.DataInt();
                             if (have != Int(c.line, 0)) {
                                 c.error = "expected " + c.line.args[0] + " star(s), there are " +
                                           std::to_string(have);
                             }
                             return true;
                         }});
    // expect-stored-stars N: the star total of the progress the settings store holds, read
    // back as the next start would read it.
    PlayScript::RegisterVerb(
        "expect-stored-stars",
        {1, 1, [](const ScriptLine& l) { return IntArg(l, 0, "a star count"); },
         [](PlayScript::Context& c) {
             // The fallback key lets the stored progress be examined even when no DataManager
             // exists.
             const std::string key =
                 DataManager::Instance ? DataManager::Instance->dataKey : std::string("pinyin0");
             // Must come before the key is read, or a save still under way could leave an older
             // total to be compared.
             if (DataManager::Instance) DataManager::Instance->FinishSaves();  // what is on disk
             if (!engine::PlayerPrefs::HasKey(key)) {
                 c.error = "no progress is stored";
                 return true;
             }
             std::string error;
             const auto text =
                 AESEncryption::Md5Decrypt(engine::PlayerPrefs::GetString(key), &error);
             // A separate object, so that reading the stored progress back leaves the running
             // game's MainData untouched.
             AllGameData stored;
             // Read runs only if decryption gave a text, so an empty result is never dereferenced.
             // Both steps write to the same error string, and the message below therefore carries
             // the reason of whichever failed.
             if (!text || !SaveDocument::Read(*text, stored, error)) {
                 c.error = "the stored progress cannot be read: " + error;
                 return true;
             }
             // The decoded copy passes through AddAllData and then GetData before its StarNum is
             // used; keep both calls and their order, as the total is meant to be what a fresh
             // start would see.
             stored.AddAllData();
             stored.GetData();
             const int have = stored.StarNum.DataInt();
             if (have != Int(c.line, 0)) {
                 c.error = "expected " + c.line.args[0] + " stored star(s), there are " +
                           std::to_string(have);
             }
             return true;
         }});
    // expect-learned ID N: the letter's count of finished lessons (0: never learned).
    PlayScript::RegisterVerb(
        "expect-learned",
        {2, 2,
         [](const ScriptLine& l) {
             auto e = IntArg(l, 0, "a letter id");
             // The count is only checked once the id has passed, so one message is reported at a
             // time.
             return e.empty() ? IntArg(l, 1, "a count") : e;
         },
         [](PlayScript::Context& c) {
             if (!DataManager::Instance) {
                 c.error = "no save store";
                 return true;
             }
             // Starts at 0, the value that stands for never learned, in case the lookup leaves it
             // untouched.
             int32_t count = 0;
             // The id is handed over as the text typed in the script, so "07" and "7" are
             // different names here, whereas expect-letter looks its letter up by number.
             DataManager::Instance->MainData.AlphabetLearn.GetIntListByName(c.line.args[0], count);
             if (count != Int(c.line, 1)) {
                 c.error = "letter " + c.line.args[0] + " was learned " + std::to_string(count) +
                           " time(s), not " + c.line.args[1];
             }
             return true;
         }});
    // expect-letter ID open|locked|learned: the letter's state in the progress, and whether
    // its tile on the chart takes touches accordingly.
    PlayScript::RegisterVerb(
        "expect-letter",
        {2, 2,
         [](const ScriptLine& l) {
             if (auto e = IntArg(l, 0, "a letter id"); !e.empty()) return e;
             const std::string& s = l.args[1];
             if (s != "open" && s != "locked" && s != "learned") {
                 return "expect-letter takes open, locked or learned, not '" + s + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
             if (!catalogue || !DataManager::Instance) {
                 c.error = "no catalogue or save store";
                 return true;
             }
             LetterPtr letter = catalogue->GetLetter(Int(c.line, 0));
             if (!letter) {
                 c.error = "there is no letter " + c.line.args[0];
                 return true;
             }
             // The sign carries the state: 2 gives "learned", 0 gives "open" and -1 gives
             // "locked".
             int n = catalogue->JudgeLetterTime(*letter);
             std::string state = n > 0 ? "learned" : n == 0 ? "open" : "locked";
             // A wrong state ends the verb here, so the tile check below runs only when the
             // progress already matches the script.
             if (state != c.line.args[1]) {
                 c.error = "letter " + c.line.args[0] + " is " + state + ", not " + c.line.args[1];
                 return true;
             }
             // Searches what is currently drawn for the letter's tile. If none is there, the loop
             // ends without an error and the progress alone decides, so the verb can also be used
             // away from the chart.
             for (GameObject* go : engine::ui::DrawOrder()) {
                 auto* tile = go->GetComponent<Alphabet>();
                 // The null tests come before the id comparison that relies on them. Tiles that
                 // are inactive or disabled are passed over, since their touch state says nothing
                 // about what the child sees.
                 if (!tile || !tile->isActiveAndEnabled() || !tile->GetLetter() ||
                     tile->GetLetter()->id != letter->id) {
                     continue;
                 }
                 // Open and learned letters must both take touches; only a locked one must ignore
                 // them.
                 if (tile->canClick() != (state != "locked")) {
                     c.error = "the tile of letter " + c.line.args[0] + " is " + state + " but " +
                               (tile->canClick() ? "takes" : "ignores") + " touches";
                 }
                 // The first matching tile settles it, even if the letter is drawn more than once.
                 break;
             }
             return true;
         }});
}

// Each wait tests its condition before its deadline, so something that arrives in the very call
// where time runs out still passes. Returning false asks to be called again. The deadline counts
// from c.startTime, and the messages cut the limit to whole seconds: 2.5 is reported as 2.
void RegisterWaitVerbs() {
    // await-sound NAME [S]: waits (up to S seconds, 60 by default) until NAME starts, or has
    // started since the last sound check; the sounds up to it are then checked off, so a run
    // of await-sound lines checks an order.
    PlayScript::RegisterVerb("await-sound",
                             {1, 2, [](const ScriptLine& l) { return SecondsArg(l, 1); },
                              [](PlayScript::Context& c) {
                                  // A reference, because the erase below has to change the shared
                                  // list that later await lines search.
                                  auto& heard = PlayScript::SoundsHeard();
                                  auto it = std::find(heard.begin(), heard.end(), c.line.args[0]);
                                  if (it != heard.end()) {
                                      // Removes the match and everything before it. With a, b, c
                                      // heard, awaiting b leaves only c, and a later wait for a
                                      // needs a new start of a.
                                      heard.erase(heard.begin(), it + 1);
                                      return true;
                                  }
                                  float limit = Seconds(c.line, 1, 60);
                                  if (engine::Time::time() >= c.startTime + limit) {
                                      c.error = "no sound '" + c.line.args[0] + "' within " +
                                                std::to_string(static_cast<int>(limit)) +
                                                " s; heard: " + List(heard);
                                      return true;
                                  }
                                  return false;
                              }});
    // await-word-sound [S]: as await-sound, for the reading of the lesson's example word.
    PlayScript::RegisterVerb(
        "await-word-sound",
        {0, 1, [](const ScriptLine& l) { return SecondsArg(l, 0); },
         [](PlayScript::Context& c) {
             // Fetched again on each call, so a lesson word that is set while the verb waits is
             // still picked up.
             const WordPtr& word =
                 AlphabetManeger::Instance ? AlphabetManeger::Instance->GetLearnWord() : nullptr;
             auto& heard = PlayScript::SoundsHeard();
             // Without a lesson word the search is skipped but the wait goes on; only at the
             // deadline does its absence become the error.
             if (word) {
                 auto it =
                     std::find(heard.begin(), heard.end(), AlphabetManeger::GetWordAudio(*word));
                 if (it != heard.end()) {
                     // Checks off the earlier sounds too, so this verb can stand in an ordered run
                     // together with await-sound lines.
                     heard.erase(heard.begin(), it + 1);
                     return true;
                 }
             }
             // Half the default of await-sound: 30 seconds when the script names no limit.
             float limit = Seconds(c.line, 0, 30);
             if (engine::Time::time() >= c.startTime + limit) {
                 c.error =
                     word
                         ? "the lesson word \"" + word->word + "\" (" +
                               AlphabetManeger::GetWordAudio(*word) + ") was not read within " +
                               std::to_string(static_cast<int>(limit)) + " s; heard: " + List(heard)
                         : "there is no lesson word";
                 return true;
             }
             return false;
         }});
    // await-object NAME [S]: waits until an active object of that name is shown.
    PlayScript::RegisterVerb(
        "await-object", {1, 2, [](const ScriptLine& l) { return SecondsArg(l, 1); },
                         [](PlayScript::Context& c) {
                             if (GameObject::Find(c.line.args[0])) return true;
                             float limit = Seconds(c.line, 1, 60);
                             if (engine::Time::time() >= c.startTime + limit) {
                                 c.error = "no active object named '" + c.line.args[0] +
                                           "' within " + std::to_string(static_cast<int>(limit)) +
                                           " s (scene '" + engine::SceneManager::activeSceneName() +
                                           "')";
                                 return true;
                             }
                             return false;
                         }});
    // await-scene NAME [S]: waits until NAME is the active scene.
    PlayScript::RegisterVerb("await-scene",
                             {1, 2, [](const ScriptLine& l) { return SecondsArg(l, 1); },
                              [](PlayScript::Context& c) {
                                  // A copy, used both for the comparison and for the message, so
                                  // the error names exactly the scene that was compared.
                                  std::string now = engine::SceneManager::activeSceneName();
                                  if (now == c.line.args[0]) return true;
                                  // A scene change gets 10 seconds by default, against 60 for an
                                  // object.
                                  float limit = Seconds(c.line, 1, 10);
                                  if (engine::Time::time() >= c.startTime + limit) {
                                      c.error = "the scene is still '" + now + "' after " +
                                                std::to_string(static_cast<int>(limit)) +
                                                " s, not '" + c.line.args[0] + "'";
                                      return true;
                                  }
                                  return false;
                              }});
}

}  // namespace

// Needs no scene, catalogue or save store to exist yet: the registered steps capture nothing and
// look these up when a script line runs.
void RegisterDragGameVerbs() {
    RegisterBoardVerbs();
    RegisterProgressVerbs();
    RegisterWaitVerbs();
}

}  // namespace drag_game
