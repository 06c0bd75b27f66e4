// Play-script verbs of the parents' corner: passing the gate as a parent would, waiting for the
// disk work of backups, and checking that something is not shown.
#include "game/parents/ParentsVerbs.h"

#include "engine/GameObject.h"
#include "engine/PlayScript.h"
#include "engine/Scene.h"
#include "game/parents/ParentsCorner.h"
#include "game/save/DataManager.h"

namespace parents {

using engine::GameObject;
using engine::PlayScript;

void RegisterParentsVerbs() {
    // pass-gate: taps the three digits the open gate asks for, one touch every few frames.
    PlayScript::RegisterVerb(
        "pass-gate", {0, 0, nullptr, [](PlayScript::Context& c) {
                          static std::string digits;
                          constexpr int kFramesPerTap = 4;
                          ParentsCorner* corner = ParentsCorner::Instance.get();
                          if (c.frame == 0) {
                              if (!corner || !corner->gateOpen()) {
                                  c.error = "the parents' gate is not open";
                                  return true;
                              }
                              digits = corner->gateDigits();
                          }
                          const int tap = c.frame / kFramesPerTap;
                          if (tap >= static_cast<int>(digits.size())) return true;
                          const int sub = c.frame % kFramesPerTap;
                          if (sub > 1) return false;
                          GameObject* key =
                              GameObject::Find("GateDigit" + std::string(1, digits[tap]));
                          if (!key) {
                              c.error = "the gate has no key " + std::string(1, digits[tap]);
                              return true;
                          }
                          PlayScript::Context step{c.line, sub, c.startTime, {}};
                          PlayScript::TapAt(step, PlayScript::ScreenCentreOf(key));
                          return false;
                      }});
    // await-disk: waits until the disk work handed to the save writer so far (saves, backups,
    // restores, resets) has finished and its outcome is shown.
    PlayScript::RegisterVerb("await-disk", {0, 0, nullptr, [](PlayScript::Context&) {
                                                if (DataManager* dm = DataManager::Instance.get()) {
                                                    dm->FinishSaves();
                                                }
                                                return true;
                                            }});
    // expect-absent NAME: no active object of that name is shown.
    PlayScript::RegisterVerb("expect-absent", {1, 1, nullptr, [](PlayScript::Context& c) {
                                                   if (GameObject::Find(c.line.args[0])) {
                                                       c.error =
                                                           "'" + c.line.args[0] + "' is shown";
                                                   }
                                                   return true;
                                               }});
}

}  // namespace parents
