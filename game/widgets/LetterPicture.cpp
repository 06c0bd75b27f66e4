// Letter picture parts and pool access shared by the letter tile and the word cell.
#include "game/widgets/LetterPicture.h"

#include <charconv>

#include "engine/Resources.h"
#include "game/content/AlphabetManeger.h"

namespace letter_picture {
namespace {

// Finds the images inside a letter picture by child position and manages the picture's time with a
// widget. Take supplies a picture, Attach places it, and GiveBack or Discard ends its use. The
// lookups, Attach, GiveBack and Discard accept a null picture, so the result of a failed Take can
// be passed straight on.
engine::Image* FirstChildImage(engine::GameObject* go) {
    if (!go || go->childCount() == 0) return nullptr;
    return go->child(0)->GetComponent<engine::Image>();
}

}  // namespace

engine::Image* Body(engine::GameObject* picture) {
    return FirstChildImage(picture);
}

engine::Image* InnerMark(engine::GameObject* picture) {
    engine::Image* body = Body(picture);
    return body ? FirstChildImage(body->gameObject()) : nullptr;
}

engine::Image* MarkImage(engine::GameObject* markPicture) {
    return FirstChildImage(markPicture);
}

engine::GameObject* Take(int number) {
    // With a catalogue running, its answer is final, even a null one; the template is instantiated
    // only when there is no catalogue.
    if (AlphabetManeger* pool = AlphabetManeger::Instance.get()) return pool->GetLetterImg(number);
    return engine::Resources::Instantiate("letter/" + std::to_string(number), nullptr);
}

void GiveBack(int number, engine::GameObject* picture) {
    if (!picture) return;
    AlphabetManeger* pool = AlphabetManeger::Instance.get();
    if (!pool || pool->quitGame()) {
        Discard(picture);
        return;
    }
    pool->RecoveryLetter(number, picture);
}

void Discard(engine::GameObject* picture) {
    if (!picture) return;
    picture->SetActive(false);
    engine::GameObject::Destroy(picture);
}

void Attach(engine::GameObject* picture, engine::GameObject* parent) {
    if (!picture) return;
    picture->SetParent(parent, false);
    picture->transform()->SetLocalPosition({0, 0, 0});
    picture->transform()->SetLocalScale({1, 1, 1});
}

// The whole text must be consumed: "12" gives 12, while "12a" stops at the "a" and fails, though
// number already holds 12 by then. A value too large for int fails too, but a minus sign is
// accepted, so callers check the range themselves.
bool ParseNumber(const std::string& text, int& number) {
    if (text.empty()) return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace letter_picture
