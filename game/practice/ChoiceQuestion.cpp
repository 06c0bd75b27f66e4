// The touch-one-option question shared by the built-in kinds.
#include "game/practice/ChoiceQuestion.h"

#include "engine/UI.h"

namespace practice {

namespace {

// Takes a question from being shown to its one accepted touch. Show fills the host's slots and
// keeps the host pointer that the later calls use, so it has to come first. PromptHeard then
// activates the slots, and OptionTouched marks the answer and hands the outcome, with the clips to
// play next, back to the host.
void Paint(engine::GameObject* slot, engine::Color c) {
    if (auto* img = slot ? slot->GetComponent<engine::Image>() : nullptr) img->color = c;
}

}  // namespace

std::vector<std::string> ChoiceQuestion::Prompt() const {
    std::vector<std::string> all = instruction;
    all.insert(all.end(), clip.begin(), clip.end());
    return all;
}

void ChoiceQuestion::Show(QuestionHost& host) {
    _host = &host;
    float width = kSlotWidth;
    for (const Option& o : options) {
        // A spelled syllable needs room for up to six glyphs.
        if (o.letter && o.letter->sprite.size() > 2) width = kWideSlotWidth;
    }
    host.ArrangeOptions(static_cast<int>(options.size()), width);
    for (size_t i = 0; i < options.size() && i < QuestionHost::kOptionSlots; ++i) {
        engine::GameObject* slot = host.OptionSlot(static_cast<int>(i));
        if (!slot) continue;
        Paint(slot, kOptionColor);
        if (options[i].build) options[i].build(slot);
        // The slot takes the touch, not what it shows (a tile would keep it to itself).
        slot->ForEachComponentInChildren<engine::Image>(
            [slot](engine::Image* img) {
                if (img->gameObject() != slot) img->raycastTarget = false;
            },
            true);
    }
}

void ChoiceQuestion::PromptHeard() {
    // Listen in PracticeRound passes this call along with each replay of the prompt, so it can
    // come more than once; _heard makes a repeat do nothing.
    if (_heard || !_host) return;
    _heard = true;
    // The options come once the question has been heard, as in the exam.
    for (size_t i = 0; i < options.size() && i < QuestionHost::kOptionSlots; ++i) {
        if (engine::GameObject* slot = _host->OptionSlot(static_cast<int>(i))) {
            slot->SetActive(true);
        }
    }
}

engine::GameObject* ChoiceQuestion::ScriptTarget(bool right) const {
    // A script gets no slot while the prompt is still being spoken or once an answer is in, the
    // same times at which OptionTouched ignores a touch.
    if (!Answerable()) return nullptr;
    for (size_t i = 0; i < options.size() && i < QuestionHost::kOptionSlots; ++i) {
        if (options[i].right == right) return _host->OptionSlot(static_cast<int>(i));
    }
    return nullptr;
}

void ChoiceQuestion::OptionTouched(int index) {
    if (!Answerable() || index < 0 || index >= static_cast<int>(options.size())) return;
    // From here Answerable is false, so a second touch is dropped before it paints or reports
    // anything.
    _chosen = index;
    const bool right = options[index].right;
    Paint(_host->OptionSlot(index), right ? kRightColor : kWrongColor);
    if (!right) {
        for (size_t i = 0; i < options.size() && i < QuestionHost::kOptionSlots; ++i) {
            if (options[i].right) Paint(_host->OptionSlot(static_cast<int>(i)), kRightColor);
        }
    }
    Reveal(*_host, right);
    std::vector<std::string> follow;
    // With clip {a} and Follow giving {b}, a wrong answer sends {a, b} and a right one {b}.
    if (!right) follow = clip;
    for (std::string& c : Follow(right)) follow.push_back(std::move(c));
    _host->Answered({right, 0}, std::move(follow));
}

}  // namespace practice
