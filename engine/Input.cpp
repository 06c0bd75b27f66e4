// Input queue and per-frame input state.
#include "engine/Input.h"

#include <array>

namespace engine {
namespace {

// Holds one shared input state: a queue that Push fills and TakeQueued drains, and the values that
// polling reads. A pushed event shows in polling only once Apply has folded it in. BeginFrame
// clears key presses and movement, so it has to run before a frame's events are applied.
struct InputState {
    std::vector<InputEvent> queue;
    // Keys pressed this frame, by KeyCode.
    std::array<bool, 3> keyDown{};
    bool pressed = false;
    Vector2 position;
    Vector2 delta;
    Vector2 lastPosition;
};

InputState& State() {
    static InputState s;
    return s;
}

}  // namespace

void Input::Push(const InputEvent& e) {
    State().queue.push_back(e);
}

std::vector<InputEvent> Input::TakeQueued() {
    auto out = std::move(State().queue);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    State().queue.clear();
    return out;
}

void Input::TakeQueued(std::vector<InputEvent>& out) {
    auto& queue = State().queue;
    out.insert(out.end(), queue.begin(), queue.end());
    queue.clear();  // keeps its room
}

bool Input::GetKeyDown(KeyCode k) {
    auto i = static_cast<size_t>(k);
    // The range check makes a value outside the key table read as not pressed.
    return i < State().keyDown.size() && State().keyDown[i];
}
int Input::touchCount() {
    return State().pressed ? 1 : 0;
}
Touch Input::GetTouch(int) {
    return {State().position, State().delta};
}
Vector2 Input::pointerPosition() {
    return State().position;
}

void Input::BeginFrame() {
    auto& s = State();
    s.keyDown.fill(false);
    s.delta = {0, 0};
}

void Input::Apply(const InputEvent& e) {
    auto& s = State();
    switch (e.type) {
        case InputEvent::Type::KeyDown:
            if (auto i = static_cast<size_t>(e.key); i < s.keyDown.size()) s.keyDown[i] = true;
            break;
        case InputEvent::Type::PointerDown:
            s.pressed = true;
            // Setting lastPosition too makes the next move count from the press, not from where
            // the pointer was before.
            s.position = s.lastPosition = e.screen;
            break;
        case InputEvent::Type::PointerMove:
            // Adds up all moves of a frame and flips y to point up: from (100, 200) to (110, 190)
            // adds (10, 10).
            s.delta =
                s.delta + Vector2(e.screen.x - s.lastPosition.x, s.lastPosition.y - e.screen.y);
            s.position = s.lastPosition = e.screen;
            break;
        case InputEvent::Type::PointerUp:
            s.pressed = false;
            s.position = s.lastPosition = e.screen;
            break;
        default:
            break;
    }
}

void Input::Reset() {
    State() = InputState{};
}

}  // namespace engine
