// Pointer events and what receives them in a layout: the event data, buttons with click
// listeners, and event triggers with a handler per kind of event.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

// One pointer event as its receivers see it.
struct PointerEventData {
    Vector2 position;        // screen pixels
    Vector2 canvasPosition;  // canvas units (origin at the centre, y up)
    Vector2 delta;           // canvas units since the last event
    Vector2 pressPosition;   // canvas units
    int pointerId = 0;
    GameObject* pointerPress = nullptr;  // object that received the press
    GameObject* pointerDrag = nullptr;   // object that receives drag events
    GameObject* hit = nullptr;           // topmost hit target under the pointer
    bool dragging = false;
};

class Button : public Component {
  public:
    bool interactable = true;
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Runs the listeners as a click does (when interactable).
    void Click();

    unsigned PointerHandlers() const override { return kPointerClick | kPointerDown | kPointerUp; }
    void OnPointerClick(PointerEventData&) override { Click(); }
    void OnPointerDown(PointerEventData&) override { pressed_ = true; }
    void OnPointerUp(PointerEventData&) override { pressed_ = false; }
    bool pressed() const { return pressed_; }

  private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

// Pointer handlers bound in a layout: each set slot makes the object handle that kind.
class EventTrigger : public Component {
  public:
    using Handler = std::function<void(PointerEventData&)>;
    Handler onPointerDown, onPointerUp, onPointerClick, onPointerExit, onPointerEnter, onBeginDrag,
        onDrag, onEndDrag;

    unsigned PointerHandlers() const override;
    void OnPointerDown(PointerEventData& e) override { Call(onPointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Call(onPointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Call(onPointerClick, e); }
    void OnPointerExit(PointerEventData& e) override { Call(onPointerExit, e); }
    void OnPointerEnter(PointerEventData& e) override { Call(onPointerEnter, e); }
    void OnBeginDrag(PointerEventData& e) override { Call(onBeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Call(onDrag, e); }
    void OnEndDrag(PointerEventData& e) override { Call(onEndDrag, e); }

  private:
    static void Call(Handler& h, PointerEventData& e) {
        if (h) h(e);
    }
};

}  // namespace engine
