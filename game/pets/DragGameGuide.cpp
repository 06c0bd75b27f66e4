// The drag game's spoken instruction and its hand hint.
#include "game/pets/DragGameGuide.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "game/core/SoundManager.h"
#include "game/pets/DragAlphabetGame.h"

using engine::GameObject;
using engine::Vector2;

void DragGameGuide::Start() {
    HideHand();
    DragAlphabetGame* g = game.get();
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(g && g->hasPet() ? kFeedPetClip : kFeedFrogClip);
    }
}

void DragGameGuide::Update() {
    // Any touch anywhere: the child is playing; the hand goes and the wait starts again.
    if (engine::Input::touchCount() > 0) {
        _idle = 0;
        HideHand();
        return;
    }
    _idle += engine::Time::deltaTime();
    Vector2 from, to;
    GameObject* h = hand.get();
    if (!h || _idle < kIdleSeconds || !Path(from, to)) {
        HideHand();
        return;
    }
    const float t = std::fmod(_idle - kIdleSeconds, kHandMove + kHandRest);
    if (t >= kHandMove) {
        HideHand();
        return;
    }
    const float k = engine::Evaluate(engine::Ease::OutQuad, t / kHandMove);
    const Vector2 at = from + (to - from) * k;
    if (!h->activeSelf()) {
        h->SetActive(true);
        h->transform()->SetAsLastSibling();  // over the items
    }
    // The fingertip (the top of the picture) is on the path.
    const float half = h->transform()->sizeDelta().y / 2;
    h->transform()->SetAnchoredPosition({at.x, at.y - half});
}

bool DragGameGuide::Path(Vector2& from, Vector2& to) const {
    DragAlphabetGame* g = game.get();
    if (!g || g->endShown()) return false;
    GameObject* item = nullptr;
    for (const auto& ref : g->itemObj) {
        if ((item = ref.get())) break;
    }
    GameObject* target = g->hasPet() ? g->targetObj2.get() : g->targetObj.get();
    if (!item || !target) return false;
    from = item->transform()->anchoredPosition();
    to = target->transform()->anchoredPosition();
    return true;
}

void DragGameGuide::HideHand() {
    if (GameObject* h = hand.get(); h && h->activeSelf()) h->SetActive(false);
}
