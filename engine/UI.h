// The UI layer: canvas, images, texts, buttons, event triggers and layout groups, with
// pointer events hit-tested in draw order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Resources.h"

namespace engine {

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

// The screen and its mapping onto the 1920 x 1080 reference canvas (scaled to fit and
// letterboxed).
class Screen {
  public:
    static constexpr float kReferenceWidth = 1920;
    static constexpr float kReferenceHeight = 1080;
    static int width();
    static int height();
    static void SetSize(int w, int h);
    static float scale();  // pixels per canvas unit
    static Vector2 ScreenToCanvas(Vector2 screenPx);
    static Vector2 CanvasToScreen(Vector2 canvas);
};

// A canvas root: its object gets the reference size; higher sorting orders draw on top.
class Canvas : public Component {
  public:
    int sortingOrder = 0;
    void Awake() override;
};

class Graphic : public Component {
  public:
    Graphic() { kinds_ |= kGraphicKind; }
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image : public Graphic {
  public:
    Image() { kinds_ |= kImageKind; }
    SpritePtr sprite;
    // A "default" material draws its main texture ("_MainTex") when there is no sprite,
    // tinted by the colour; other shaders draw through the backend.
    MaterialPtr material;
    bool preserveAspect = false;
    // A plain filled rectangle when there is no sprite (false: nothing drawn without one).
    bool fillWithoutSprite = true;
    // Rounded corners for sprite-less panels, in canvas units.
    float cornerRadius = 0;

    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    // Sets the rectangle's size to the sprite's size in pixels.
    void SetNativeSize();
    Vector2 naturalSize() const { return sprite ? sprite->size() : Vector2(); }
};

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, LowerCenter };
enum class FontFace { Kai, Andika, Sans };

class Text : public Graphic {
  public:
    Text() {
        raycastTarget = false;
        kinds_ |= kTextKind;
    }
    std::string text;
    int fontSize = 48;
    FontFace font = FontFace::Kai;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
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

// A component that places its object's children, once a frame before drawing.
class LayoutGroup : public Component {
  public:
    LayoutGroup() { kinds_ |= kLayoutKind; }
    virtual void Apply() = 0;
};

// Lays out the active children left to right, centred, at their own sizes and scales.
class HorizontalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    void Apply() override;
};

// Lays out the active children in cells of cellSize, row by row from the upper left, a
// fixed number of columns (0: as many as fit), centred horizontally; sets each child's size.
class GridLayoutGroup : public LayoutGroup {
  public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    int columns = 0;
    void Apply() override;
};

// 2D trigger area (axis-aligned box in world space) with the object's tag.
class BoxCollider2D : public Component {
  public:
    Vector2 size{100, 100};
    Vector2 offset{0, 0};
    bool isTrigger = true;
    Rect WorldRect() const;
};

// Ui helpers.
namespace ui {
// Runs layout groups over every loaded scene (the frame loop calls it before drawing).
void LayoutAll();
// The topmost raycast target under a canvas point, in draw order, or null.
GameObject* HitTest(Vector2 canvasPoint);
// Every active object in draw order (pre-order, scenes in draw order, canvases by order).
std::vector<GameObject*> DrawOrder();
// The same into out, whose room is kept (the frame loop's form).
void DrawOrder(std::vector<GameObject*>& out);
// Sets the colour of every active image in the subtree (optionally keeping alpha).
void SetImagesColor(GameObject* root, Color c, bool keepAlpha, GameObject* except = nullptr);
}  // namespace ui

}  // namespace engine
