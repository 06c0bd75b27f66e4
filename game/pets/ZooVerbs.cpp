// Play-script verbs of the pet zoo, for scripted walks through it.
#include <string>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/PlayScript.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/pets/PetScene.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/PetManeger.h"

namespace zoo {
namespace {

using engine::GameObject;
using engine::PlayScript;
using engine::ScriptLine;
using GameDefine::PetType;

// Each verb below reaches the controller through here: it sits as a PetScene component on the
// object named "Canvas". On failure this sets c.error itself, so a caller that gets null only has
// to return true and the message stands.
PetScene* Zoo(PlayScript::Context& c) {
    GameObject* canvas = GameObject::Find("Canvas");
    auto* zoo = canvas ? canvas->GetComponent<PetScene>() : nullptr;
    if (!zoo)
        c.error = "the zoo is not shown (scene '" + engine::SceneManager::activeSceneName() + "')";
    return zoo;
}

// Returns an empty string when the argument is acceptable and the message to report otherwise. An
// index past the arguments also counts as acceptable, since how many there must be is given by the
// counts in each verb's registration.
std::string KindArg(const ScriptLine& l, size_t i, bool noneAllowed) {
    if (i >= l.args.size()) return {};
    if (noneAllowed && l.args[i] == "none") return {};
    if (!GameDefine::PetTypeFromName(l.args[i])) {
        return l.verb + " takes a pet kind" + (noneAllowed ? " or none" : "") + ", not '" +
               l.args[i] + "'";
    }
    return {};
}

// Dereferences the lookup without a test, so use it only on an argument that KindArg has accepted
// with noneAllowed false: "none" names no kind.
PetType Kind(const ScriptLine& l, size_t i) {
    return *GameDefine::PetTypeFromName(l.args[i]);
}

// The texture path a pet object wears, or "" without one.
std::string LookOf(GameObject* pet) {
    // The picture sits at a fixed place: the pet's first child, then that child's second child.
    // The counts are tested before either child is read, and a change to how a pet is built must
    // be followed here.
    if (!pet || pet->childCount() < 1 || pet->child(0)->childCount() < 2) return {};
    auto* img = pet->child(0)->child(1)->GetComponent<engine::Image>();
    if (!img || !img->material) return {};
    auto tex = img->material->GetTexture("_MainTex");
    return tex ? tex->path : std::string();
}

// The grid pet standing in a kind's slot.
GameObject* GridPet(PetScene* zoo, PetType k) {
    // A slot may hold children that are not pets, so each one is tried with KindOf. The &&
    // matters, because kind is read only after KindOf has returned true.
    GameObject* slot = zoo->SlotOf(k);
    if (!slot) return nullptr;
    for (int i = 0; i < slot->childCount(); ++i) {
        PetType kind;
        if (PetScene::KindOf(slot->child(i), kind) && kind == k) return slot->child(i);
    }
    return nullptr;
}

// Tests the whole chain of parents, so a button that is active itself but lies under an inactive
// group counts as hidden. An empty reference counts as hidden too.
bool Shown(const engine::Ref<GameObject>& go) {
    GameObject* g = go.get();
    return g && g->activeInHierarchy();
}

// A registration gives the least and greatest number of arguments, a check that returns a message
// or an empty string (nullptr where there is nothing to check), and the function that runs the
// verb.
void RegisterTouchVerbs() {
    PlayScript::RegisterVerb("tap-pet",
                             {1, 1, [](const ScriptLine& l) { return KindArg(l, 0, false); },
                              [](PlayScript::Context& c) {
                                  // The tap is spread over several calls and the lambda captures
                                  // nothing, so the point is kept in a static. It is measured at
                                  // frame 0 only; later frames reuse it and stay on one spot even
                                  // if the slot moves or the scene changes under the tap.
                                  static engine::Vector2 point;
                                  if (c.frame == 0) {
                                      PetScene* zoo = Zoo(c);
                                      if (!zoo) return true;
                                      GameObject* slot = zoo->SlotOf(Kind(c.line, 0));
                                      if (!slot) {
                                          c.error = "no slot for " + c.line.args[0];
                                          return true;
                                      }
                                      point = PlayScript::ScreenCentreOf(slot);
                                  }
                                  return PlayScript::TapAt(c, point);
                              }});
    PlayScript::RegisterVerb(
        "tap-shown-pet", {0, 0, nullptr, [](PlayScript::Context& c) {
                              static engine::Vector2 point;
                              if (c.frame == 0) {
                                  PetScene* zoo = Zoo(c);
                                  if (!zoo) return true;
                                  GameObject* model = zoo->_showPet.get();
                                  // The tap aims at the child named "touch", not at the model's
                                  // own centre. A model without that child is reported just like
                                  // an empty turntable.
                                  GameObject* touch = model ? model->FindChild("touch") : nullptr;
                                  if (!touch) {
                                      c.error = "no pet stands on the turntable";
                                      return true;
                                  }
                                  point = PlayScript::ScreenCentreOf(touch);
                              }
                              return PlayScript::TapAt(c, point);
                          }});
}

// These verbs return true on their first call, so they compare the state of that moment and do not
// wait for it to change. A script must let a tap take effect before it asks.
void RegisterPetVerbs() {
    PlayScript::RegisterVerb(
        "expect-pet",
        {2, 2,
         [](const ScriptLine& l) {
             if (auto e = KindArg(l, 0, false); !e.empty()) return e;
             int n = 0;
             if (!PlayScript::ParseInt(l.args[1], n) || n < 0 || n > PetManeger::kMaxLevel) {
                 return "expect-pet takes a level from 0 to 5, not '" + l.args[1] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             PetScene* zoo = Zoo(c);
             if (!zoo || !PetManeger::Instance) return true;
             PetType k = Kind(c.line, 0);
             int want = 0;
             // The argument check has already parsed this same text, so the result is not tested
             // again.
             PlayScript::ParseInt(c.line.args[1], want);
             int have = PetManeger::OwnedLevel(k);
             if (have != want) {
                 c.error = c.line.args[0] + " is owned at level " + std::to_string(have) +
                           ", not " + c.line.args[1];
                 return true;
             }
             // Level 0 has no look of its own. For "0" the owned level must be 0 while the path
             // asked for is that of level 1; for "3" both use 3.
             std::string look =
                 PetManeger::Instance->TexturePath(c.line.args[0], want > 0 ? want : 1);
             // If the slot has no pet, GridPet returns null and LookOf turns that into an empty
             // path, so the mismatch is reported below without a separate test.
             std::string worn = LookOf(GridPet(zoo, k));
             if (worn != look)
                 c.error =
                     "the grid's " + c.line.args[0] + " wears '" + worn + "', not '" + look + "'";
             return true;
         }});
    PlayScript::RegisterVerb(
        "expect-chosen",
        {1, 1, [](const ScriptLine& l) { return KindArg(l, 0, true); },
         [](PlayScript::Context& c) {
             PetScene* zoo = Zoo(c);
             if (!zoo || !DataManager::Instance) return true;
             std::string saved = DataManager::Instance->MainData.PetName.DataString();
             // "none" is only the script's word. It is replaced once here, so that the saved name
             // and the slot marks are both compared with the same value.
             std::string want = c.line.args[0] == "none" ? "" : c.line.args[0];
             if (saved != want) {
                 c.error = "the chosen pet is '" + saved + "', not '" + want + "'";
                 return true;
             }
             // Goes through every kind, not just the wanted one, to catch a stale mark as well as
             // a missing one. If the wanted slot is marked, true against true passes; a second
             // marked slot gives true against false and fails with "is marked chosen".
             for (int i = 0; i < GameDefine::kPetTypeCount; ++i) {
                 auto k = static_cast<PetType>(i);
                 bool chosen = zoo->SlotBgOf(k) == PetScene::kChosenBg;
                 if (chosen != (GameDefine::ToName(k) == want)) {
                     c.error = "the slot of " + std::string(GameDefine::ToName(k)) +
                               (chosen ? " is" : " is not") + " marked chosen";
                     return true;
                 }
             }
             return true;
         }});
    PlayScript::RegisterVerb(
        "expect-shown", {1, 1, [](const ScriptLine& l) { return KindArg(l, 0, true); },
                         [](PlayScript::Context& c) {
                             PetScene* zoo = Zoo(c);
                             if (!zoo) return true;
                             GameObject* model = zoo->_showPet.get();
                             PetType k;
                             // The kind is read from the parent of _showPet, not from _showPet
                             // itself. k has no value unless KindOf succeeds, so it is used only
                             // when any is true.
                             bool any = model && PetScene::KindOf(model->parent(), k);
                             std::string have = any ? std::string(GameDefine::ToName(k)) : "none";
                             if (have != c.line.args[0]) {
                                 c.error =
                                     "the turntable shows " + have + ", not " + c.line.args[0];
                             }
                             return true;
                         }});
}

void RegisterButtonVerbs() {
    PlayScript::RegisterVerb(
        "expect-buy",
        {1, 2,
         [](const ScriptLine& l) {
             // Only the second argument can be refused here. The first is free text, because a
             // label may say anything.
             if (l.args.size() > 1 && l.args[1] != "on" && l.args[1] != "off") {
                 return "expect-buy takes on or off, not '" + l.args[1] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             PetScene* zoo = Zoo(c);
             if (!zoo) return true;
             bool shown = Shown(zoo->buyBtn);
             // "hidden" is settled before the label is looked at, so an on or off after it has no
             // effect, and a label reading "hidden" cannot be asked for.
             if (c.line.args[0] == "hidden") {
                 if (shown) c.error = "the buy button is shown";
                 return true;
             }
             if (!shown) {
                 c.error = "the buy button is hidden";
                 return true;
             }
             std::string label = zoo->buyTxt ? zoo->buyTxt->text : "";
             if (label != c.line.args[0]) {
                 c.error = "the buy button says '" + label + "', not '" + c.line.args[0] + "'";
                 return true;
             }
             if (c.line.args.size() > 1) {
                 auto* button = zoo->buyBtn->GetComponent<engine::Button>();
                 // A button object without a Button component counts as off. With "off" given and
                 // interactable true, on is true against false, and the message tells what was
                 // found: "takes touches".
                 bool on = button && button->interactable;
                 if (on != (c.line.args[1] == "on")) {
                     c.error =
                         std::string("the buy button ") + (on ? "takes" : "ignores") + " touches";
                 }
             }
             return true;
         }});
    PlayScript::RegisterVerb(
        "expect-choose",
        {1, 1,
         [](const ScriptLine& l) {
             const std::string& s = l.args[0];
             if (s != "hidden" && s != "left" && s != "centre") {
                 return "expect-choose takes hidden, left or centre, not '" + s + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             PetScene* zoo = Zoo(c);
             if (!zoo) return true;
             std::string have = "hidden";
             // The side comes from the sign of the local x, relative to the button's parent: -90
             // is left, exactly 0 is centre, 90 is right. "right" is not an argument the check
             // accepts, so a button there fails the verb and the message says where it is.
             if (Shown(zoo->seleBtn)) {
                 float x = zoo->seleBtn->transform()->localPosition().x;
                 have = x < 0 ? "left" : x == 0 ? "centre" : "right";
             }
             if (have != c.line.args[0])
                 c.error = "the choose button is " + have + ", not " + c.line.args[0];
             return true;
         }});
    PlayScript::RegisterVerb(
        "expect-price", {1, 1,
                         [](const ScriptLine& l) {
                             int n = 0;
                             // Parsing only rejects arguments that are not numbers. The comparison
                             // further down is between texts, so the price must be spelled as the
                             // label spells it: "0100" does not match "100".
                             if (!PlayScript::ParseInt(l.args[0], n)) {
                                 return "expect-price takes a number, not '" + l.args[0] + "'";
                             }
                             return std::string();
                         },
                         [](PlayScript::Context& c) {
                             PetScene* zoo = Zoo(c);
                             if (!zoo) return true;
                             // Visibility is judged by the button group as a whole; the label's
                             // own active state is not looked at.
                             if (!Shown(zoo->btnArray)) {
                                 c.error = "no price is shown";
                                 return true;
                             }
                             std::string have = zoo->petPriceTxt ? zoo->petPriceTxt->text : "";
                             if (have != c.line.args[0]) {
                                 c.error =
                                     "the price says '" + have + "', not '" + c.line.args[0] + "'";
                             }
                             return true;
                         }});
}

}  // namespace

// Can be called before any zoo exists, because the verbs look the controller up when they run and
// keep no pointer to it.
void RegisterZooVerbs() {
    RegisterTouchVerbs();
    RegisterPetVerbs();
    RegisterButtonVerbs();
}

}  // namespace zoo
