// The practice screen's layout, the overlay round, and their registration.
#include "game/practice/PracticeLayout.h"

#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/practice/BuiltInKinds.h"
#include "game/practice/PracticeRound.h"
#include "game/practice/PracticeVerbs.h"
#include "game/widgets/StarTip.h"

namespace practice {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;

// Builds the objects of a practice round in code and hands them to a PracticeRound, either as a
// scene of its own or on a canvas over the current screen. Both ways go through BuildRound;
// OpenOverlay then sets the callbacks and switches that make the round close itself instead of
// leading to the hall or to another round. These settings have to be in place before the round's
// Start, which binds the buttons and asks the first question.
const Color kEarOrange = Color::Bytes(240, 150, 60);
const Color kBackBlue = Color::Bytes(41, 98, 160);
const Color kAgainGreen = Color::Bytes(30, 110, 60);
const Color kDot = Color::Bytes(220, 214, 200);
// Overlays sit above the screen they cover and below the app's own dialogs (sorting 100).
constexpr int kOverlaySorting = 50;

// Remembers the overlay's round so that a second OpenOverlay returns it instead of stacking
// another on top.
engine::Ref<PracticeRound> gOverlay;

}  // namespace

PracticeRound* BuildRound(GameObject* root) {
    auto* round = root->AddComponent<PracticeRound>();

    // The centre is inset by kEdge plus half the button, which leaves kEdge between its outline
    // and the left and top borders.
    GameObject* back = layout::MakeButton(
        root, kBackBtn, "",
        {-kHalfW + kEdge + layout::kBackSize / 2, kHalfH - kEdge - layout::kBackSize / 2},
        {layout::kBackSize, layout::kBackSize}, kBackBlue, "ui/button/round");
    layout::MakePictureOrPanel(back, "Icon", "ui/back", {0, 4},
                               {layout::kBackSize * 0.7f, layout::kBackSize * 0.7f}, layout::kBlue,
                               20);
    round->BackBtn = back;

    StarEnent* stars = layout::MakeStarCounter(root, kStarCounter,
                                               {kHalfW - kEdge - 170, kHalfH - kEdge - 65}, 130);
    round->starPos = stars->gameObject();

    round->titleTxt = layout::MakeText(root, "Title", "练一练", {0, kHalfH - 110}, {900, 120}, 84);
    round->titleTxt->bold = true;
    GameObject* dots = layout::MakeNode(root, "Dots", {0, kHalfH - 210}, {400, 40});
    for (int i = 0; i < PracticeRound::kQuestions; ++i) {
        // The 2 is the middle index of five dots, giving x of -128, -64, 0, 64 and 128.
        // NextQuestion lights the dots by child index, so they must be added in this order.
        layout::MakePanel(dots, "Dot" + std::to_string(i), {(i - 2) * 64.0f, 0}, {40, 40}, kDot,
                          20);
    }
    round->dots = dots;

    // The big ear on the left: touched, the question is heard again.
    GameObject* ear = layout::MakeButton(root, kListenBtn, "", {-560, -20}, {380, 380}, kEarOrange);
    // Half of the 380 side, which makes the square a circle.
    ear->GetComponent<engine::Image>()->cornerRadius = 190;
    layout::MakePictureOrPanel(ear, "Ear", "ui/ear", {0, 0}, {250, 250}, layout::kCream, 125);
    round->ListenBtn = ear;

    // The question's own area on the right, below the row of question dots (a kind that fills
    // it, tracing, leaves them in sight); the options stand in a row across its lower half.
    const Vector2 stageCentre{310, -60};
    round->stage = layout::MakeNode(root, kStage, stageCentre, {1220, 680});
    // ArrangeOptions centres the row on this point, but moves it left where it would pass
    // optionsRight.
    round->optionsCentre = {stageCentre.x, -170};
    round->optionsRight = kHalfW - kEdge;
    for (int i = 0; i < PracticeRound::kOptionSlots; ++i) {
        GameObject* slot = layout::MakeButton(root, kOptionPrefix + std::to_string(i), "", {0, 0},
                                              {300, 300}, Color::White());
        slot->GetComponent<engine::Image>()->cornerRadius = 48;
        // Position and width are placeholders until ArrangeOptions sets them; a slot stays hidden
        // until the question activates it.
        slot->SetActive(false);
        round->options[i] = slot;
    }

    GameObject* again = layout::MakeButton(root, kAgainBtn, "再练一次", {300, -170}, {520, 200},
                                           kAgainGreen, "", 80);
    again->SetActive(false);
    round->AgainBtn = again;
    return round;
}

void BuildPracticeScreen() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    layout::MakeFullPanel(canvas, "Background", layout::kCream);
    GameObject* root =
        layout::MakeNode(canvas, kRoundObject, {0, 0},
                         {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
    // onBack and onFinished stay unset here, so Back changes to the hall and the end of a round
    // brings up the again button.
    BuildRound(root);
}

PracticeRound* OpenOverlay(std::function<void()> done) {
    if (PracticeRound* open = gOverlay.get()) return open;
    // Tested before anything is created, so a null return leaves no canvas behind.
    if (MakeContext(nullptr).learned.empty()) return nullptr;  // nothing to ask
    GameObject* canvas = layout::MakeCanvas(kOverlayObject, kOverlaySorting);
    // The screen below stays loaded but takes no touch while the round runs.
    layout::MakeFullPanel(canvas, "Background", layout::kCream, true);
    GameObject* root =
        layout::MakeNode(canvas, kRoundObject, {0, 0},
                         {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
    PracticeRound* round = BuildRound(root);
    engine::Ref<GameObject> overlay(canvas);
    auto close = [overlay] {
        if (GameObject* o = overlay.get()) {
            // The name is given up before Destroy, so a lookup of kOverlayObject can't match this
            // canvas while it is going away.
            o->SetName(std::string(kOverlayObject) + " (closed)");
            GameObject::Destroy(o);
        }
    };
    round->onBack = close;
    // close runs before done. Back is given close alone, so leaving early does not run done.
    round->onFinished = [close, done] {
        close();
        if (done) done();
    };
    // Clearing the reference before Start means no handler is bound, and BeginRound and Finish
    // pass over the button, whose object stays inactive.
    round->AgainBtn.reset();
    round->shortRound = true;
    gOverlay = round;
    return round;
}

PracticeRound* OpenRound() {
    // Asked first because the overlay's root and the practice screen's root share the name
    // kRoundObject, and a search by name could give the covered one.
    if (PracticeRound* r = gOverlay.get()) return r;
    GameObject* go = GameObject::Find(kRoundObject);
    return go ? go->GetComponent<PracticeRound>() : nullptr;
}

void RegisterPractice() {
    // PracticeRound::Start calls this as well, so it has to bear being called repeatedly.
    RegisterBuiltInKinds();
    RegisterStarTipTemplate();
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::practice)),
                                   [] { BuildPracticeScreen(); });
    RegisterPracticeVerbs();
}

}  // namespace practice
