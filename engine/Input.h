// Input: pointer (mouse or touch) and key events from the backend, queued and delivered by
// the frame loop; per-frame state for polling (back key, touches).
#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

// Escape is also the Android back key; the arrows come from a desktop keyboard.
enum class KeyCode { Escape, LeftArrow, RightArrow };

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, FocusLost, FocusGained, Quit };
    Type type = Type::PointerDown;
    Vector2 screen;  // pixels, y down
    int pointerId = 0;
    KeyCode key = KeyCode::Escape;
};

struct Touch {
    Vector2 position;       // screen pixels
    Vector2 deltaPosition;  // movement since the last frame, pixels, y up
};

class Input {
  public:
    // Queues an event (backend, play scripts, tests).
    static void Push(const InputEvent& e);
    static std::vector<InputEvent> TakeQueued();
    // The same onto the end of out; the queue keeps its room.
    static void TakeQueued(std::vector<InputEvent>& out);

    static bool GetKeyDown(KeyCode k);
    static int touchCount();
    static Touch GetTouch(int index);
    static Vector2 pointerPosition();  // screen pixels

    // Frame loop bookkeeping.
    static void BeginFrame();
    static void Apply(const InputEvent& e);
    static void Reset();
};

}  // namespace engine
