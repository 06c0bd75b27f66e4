// The frame loop, pointer event delivery, 2D trigger entries, and the application's life.
#include "engine/Engine.h"

#include <algorithm>
#include <map>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace engine {
namespace {

struct EngineState {
    // Owned here. Null before the first Engine::Init and after Shutdown, so Step tests it before
    // each use.
    std::unique_ptr<Backend> backend;
    // Shared so that a callback stays alive while it runs, even when it removes itself.
    std::map<int, std::shared_ptr<std::function<void()>>> afterFrame;
    std::map<int, std::shared_ptr<std::function<void()>>> endOfFrame;
    std::vector<int> callIds;        // scratch of RunCallbacks, kept between frames
    std::vector<InputEvent> events;  // the input being handled, kept between frames
    // Shared by both callback maps and not reset by Init, so an id kept from before an Init cannot
    // remove a callback added after it.
    int nextId = 1;
    std::vector<DrawItem> lastDraw;
    bool quitting = false;
    int exitCode = 0;
    // pointer state
    bool pressed = false;
    // Set once a press has moved far enough. From then on the release ends a drag and no longer
    // counts as a click.
    bool dragging = false;
    // Chosen when the pointer goes down and kept until it goes up, so the release reaches the
    // object that took the press even if the pointer is elsewhere by then. They are Refs because a
    // handler may destroy the objects in between.
    Ref<GameObject> pressTarget, clickTarget, dragTarget, exitTarget, upTarget;
    // Where the press began, and where the previous pointer event was. The first measures the drag
    // threshold, the second gives each event its delta.
    Vector2 pressCanvas, lastCanvas;
    // Trigger pairs currently overlapping, sorted; with the scratch lists of RunTriggers, kept
    // between frames so that a frame with the same colliders allocates nothing.
    std::vector<std::pair<const void*, const void*>> overlaps, nowOverlapping;
    std::vector<BoxCollider2D*> colliders;
    // Runs parallel to colliders: the rectangle at an index belongs to the collider at the same
    // index.
    std::vector<Rect> colliderRects;
    std::vector<std::pair<Ref<Component>, Ref<Component>>> entered;
};

// The state is built on first use, so code that runs before Engine::Init can already add callbacks
// or ask whether the app is quitting.
EngineState& S() {
    static EngineState s;
    return s;
}

constexpr float kDragThreshold = 10.0f;  // canvas units

// Walks from the object up through its parents and gives the nearest one with an active component
// that handles at least one of the kinds in the mask. A press on a label inside a button therefore
// goes to the button. Gives null for a null start or when no ancestor handles it.
GameObject* HandlerFor(GameObject* from, unsigned kind) {
    for (GameObject* g = from; g; g = g->parent()) {
        for (auto& c : g->components()) {
            if (c->isActiveAndEnabled() && (c->PointerHandlers() & kind)) return g;
        }
    }
    return nullptr;
}

// Calls fn for each component of the target that handles the kind. Activity is tested just before
// each call, so a component that an earlier handler disabled or destroyed is passed over.
template <typename Fn>
void Send(GameObject* target, unsigned kind, Fn fn) {
    if (!target) return;
    // The handlers as they were when the event came: a handler may add or remove components.
    // One list for every send, kept for its room; a send from inside a handler stacks on top.
    static std::vector<Ref<Component>> comps;
    // The list is used by index from here on, not by iterator: a nested send appends to the same
    // vector and may move its storage. Entries below base belong to outer sends and must stay.
    const size_t base = comps.size();
    for (auto& c : target->components()) comps.emplace_back(c.get());
    for (size_t i = base; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c && c->isActiveAndEnabled() && (c->PointerHandlers() & kind)) fn(c);
    }
    comps.resize(base);
}

// Call this before lastCanvas is moved on, since delta is the distance from it: from (10, 10) to
// (13, 14) gives (3, 4). The targets and the dragging flag are copies too, so a later change of
// state does not reach data already made.
PointerEventData MakeData(const InputEvent& e, Vector2 canvas, GameObject* hit) {
    auto& s = S();
    PointerEventData d;
    d.position = e.screen;
    d.canvasPosition = canvas;
    d.delta = canvas - s.lastCanvas;
    d.pressPosition = s.pressCanvas;
    d.pointerId = e.pointerId;
    d.pointerPress = s.pressTarget.get();
    d.pointerDrag = s.dragTarget.get();
    d.hit = hit;
    d.dragging = s.dragging;
    return d;
}

// A node counts as under itself. A null node is under nothing, so moving onto empty space counts
// as leaving.
bool IsUnder(GameObject* node, GameObject* ancestor) {
    for (GameObject* g = node; g; g = g->parent()) {
        if (g == ancestor) return true;
    }
    return false;
}

// Turns one raw event into handler calls. A press picks the targets, moves may begin and feed a
// drag, and the release sends up, then click or end of drag, then exit, and forgets the targets.
void DeliverPointer(const InputEvent& e) {
    auto& s = S();
    Vector2 canvas = Screen::ScreenToCanvas(e.screen);
    if (e.type == InputEvent::Type::PointerDown) {
        GameObject* hit = ui::HitTest(canvas);
        if (hit && hit->heldInHierarchy()) hit = nullptr;  // a held screen takes no touch
        s.pressed = true;
        s.dragging = false;
        // Both points start at the press, so the press event itself has a zero delta and the drag
        // distance counts from here.
        s.pressCanvas = s.lastCanvas = canvas;
        s.pressTarget = HandlerFor(hit, kPointerDown);
        s.upTarget = HandlerFor(hit, kPointerUp);
        s.clickTarget = HandlerFor(hit, kPointerClick);
        // One object gets the whole drag, found by any of the three kinds. Send filters again by
        // the exact kind, so a component that handles only kDrag is not given a begin or an end.
        s.dragTarget = HandlerFor(hit, kBeginDrag | kDrag | kEndDrag);
        // Found by either kind, so an object that handles only enter is tracked as well. The enter
        // is sent before the press.
        s.exitTarget = HandlerFor(hit, kPointerExit | kPointerEnter);
        auto d = MakeData(e, canvas, hit);
        if (GameObject* t = s.exitTarget.get()) {
            Send(t, kPointerEnter, [&](Component* c) { c->OnPointerEnter(d); });
        }
        Send(s.pressTarget.get(), kPointerDown, [&](Component* c) { c->OnPointerDown(d); });
        return;
    }
    // With no press under way a move or a release only updates the last position. There is no
    // hover: enter is sent by a press alone.
    if (!s.pressed) {
        s.lastCanvas = canvas;
        return;
    }
    if (e.type == InputEvent::Type::PointerMove) {
        GameObject* hit = ui::HitTest(canvas);
        if (hit && hit->heldInHierarchy()) hit = nullptr;  // a held screen takes no touch
        auto d = MakeData(e, canvas, hit);
        // Moving between children of the entered object is no exit, because the hit is still under
        // it. The target is dropped after the exit, so it is sent once per press, and coming back
        // sends no new enter.
        if (GameObject* ex = s.exitTarget.get(); ex && !IsUnder(hit, ex)) {
            Send(ex, kPointerExit, [&](Component* c) { c->OnPointerExit(d); });
            s.exitTarget.reset();
        }
        // The distance is measured straight from the press point and the limit is included: a
        // press at (100, 100) and a move to (106, 108) is exactly 10 units and begins the drag.
        // Without a drag target the gesture stays a possible click however far it moves.
        if (!s.dragging && s.dragTarget && (canvas - s.pressCanvas).Length() >= kDragThreshold) {
            s.dragging = true;
            // The data was made before the flag changed, so its copy has to be set as well.
            d.dragging = true;
            Send(s.dragTarget.get(), kBeginDrag, [&](Component* c) { c->OnBeginDrag(d); });
        }
        // The move that begins the drag also sends the first OnDrag, right after OnBeginDrag.
        if (s.dragging) {
            Send(s.dragTarget.get(), kDrag, [&](Component* c) { c->OnDrag(d); });
        }
        s.lastCanvas = canvas;
        return;
    }
    if (e.type == InputEvent::Type::PointerUp) {
        GameObject* hit = ui::HitTest(canvas);
        if (hit && hit->heldInHierarchy()) hit = nullptr;  // a held screen takes no touch
        auto d = MakeData(e, canvas, hit);
        Send(s.upTarget.get(), kPointerUp, [&](Component* c) { c->OnPointerUp(d); });
        // The release is resolved to its click handler in the same way as the press, so pressing
        // on a button's icon and releasing on its label is still a click. Releasing over another
        // handler, or after a drag, is not.
        if (!s.dragging && s.clickTarget && HandlerFor(hit, kPointerClick) == s.clickTarget.get()) {
            Send(s.clickTarget.get(), kPointerClick, [&](Component* c) { c->OnPointerClick(d); });
        }
        if (s.dragging) {
            Send(s.dragTarget.get(), kEndDrag, [&](Component* c) { c->OnEndDrag(d); });
        }
        // Still set only if the pointer did not leave during the press, so an object that was
        // entered gets its exit here at the latest.
        if (GameObject* ex = s.exitTarget.get()) {
            Send(ex, kPointerExit, [&](Component* c) { c->OnPointerExit(d); });
        }
        s.pressed = false;
        s.dragging = false;
        s.pressTarget.reset();
        s.upTarget.reset();
        s.clickTarget.reset();
        s.dragTarget.reset();
        s.exitTarget.reset();
        s.lastCanvas = canvas;
    }
}

// Compares every pair of active box colliders and reports only pairs that did not overlap in the
// previous run. The current pairs are collected first and the callbacks run afterwards, so no
// callback can change the lists during the comparison.
void RunTriggers() {
    auto& s = S();
    auto& cols = s.colliders;
    auto& rects = s.colliderRects;
    cols.clear();
    rects.clear();
    for (Component* c : World::Get().components) {
        if (!c) continue;
        if (auto* b = dynamic_cast<BoxCollider2D*>(c); b && b->isActiveAndEnabled()) {
            cols.push_back(b);
            // Worked out once per collider, since each rectangle is compared with all the others.
            rects.push_back(b->WorldRect());
        }
    }
    auto& now = s.nowOverlapping;
    now.clear();
    s.entered.clear();
    for (size_t i = 0; i < cols.size(); ++i) {
        const Rect& a = rects[i];
        for (size_t j = i + 1; j < cols.size(); ++j) {
            const Rect& b = rects[j];
            // The comparisons are strict, so boxes that only touch do not overlap: one spanning x
            // 0 to 10 and one starting at x 10 fail the test 10 < 10.
            bool hit = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                       b.y < a.y + a.height;
            if (!hit) continue;
            // The order inside the pair follows the world's component list, so the same two
            // colliders give the same key each frame as long as their relative order there is
            // unchanged.
            auto key = std::make_pair(static_cast<const void*>(cols[i]),
                                      static_cast<const void*>(cols[j]));
            const bool was = std::binary_search(s.overlaps.begin(), s.overlaps.end(), key);
            // A held area reports nothing new; an overlap it had goes on when it is let go.
            if (GameObject::anyHeld() && (cols[i]->gameObject()->heldInHierarchy() ||
                                          cols[j]->gameObject()->heldInHierarchy())) {
                // An overlap that begins during the hold is not recorded. If it still exists after
                // the hold it therefore counts as new and is reported then.
                if (was) now.push_back(key);
                continue;
            }
            now.push_back(key);
            if (!was) s.entered.emplace_back(cols[i], cols[j]);
        }
    }
    // Pairs are found in list order, while the binary search of the next frame needs them ordered
    // by address.
    std::sort(now.begin(), now.end());
    std::swap(s.overlaps, now);
    // A callback may add components to the object or destroy it: the components are walked by
    // index while the collider is alive.
    auto notify = [](BoxCollider2D* self, BoxCollider2D* other) {
        Ref<Component> alive(self);
        Ref<Component> otherAlive(other);
        for (size_t k = 0; alive && otherAlive && k < self->gameObject()->components().size();
             ++k) {
            Component* c = self->gameObject()->components()[k].get();
            if (c && c->isActiveAndEnabled()) c->OnTriggerEnter2D(*other);
        }
    };
    for (size_t k = 0; k < s.entered.size(); ++k) {
        auto* a = static_cast<BoxCollider2D*>(s.entered[k].first.get());
        auto* b = static_cast<BoxCollider2D*>(s.entered[k].second.get());
        if (!a || !b) continue;
        notify(a, b);
        // Both refs are read again, because the first notification may have destroyed either
        // collider.
        if (s.entered[k].first.get() && s.entered[k].second.get()) notify(b, a);
    }
}

// Runs every callback of the map once, in id order; callbacks may add or remove entries.
void RunCallbacks(std::map<int, std::shared_ptr<std::function<void()>>>& callbacks) {
    auto& ids = S().callIds;
    size_t base = ids.size();  // a callback may step a nested frame
    for (auto& [id, fn] : callbacks) ids.push_back(id);
    size_t end = ids.size();
    // Stops at the end taken before the first call, so a callback added during the run waits for
    // the next one. Each id is looked up again because an earlier callback may have removed it.
    for (size_t k = base; k < end; ++k) {
        auto it = callbacks.find(ids[k]);
        if (it == callbacks.end() || !it->second) continue;
        std::shared_ptr<std::function<void()>> fn = it->second;
        if (*fn) (*fn)();
    }
    ids.resize(base);
}

// The count is taken first, so components created during the pass are left for the next one. The
// live size is tested too, in case the list shrinks, and empty slots are skipped.
template <typename Fn>
void ForEachActiveComponent(Fn fn) {
    auto& comps = World::Get().components;
    size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i];
        if (c && c->isActiveAndEnabled()) fn(c);
    }
}

class HeadlessBackend : public Backend {
  public:
    bool Init(int w, int h, const std::string&) override {
        Screen::SetSize(w, h);
        return true;
    }
    const char* name() const override { return "headless"; }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

// Starts afresh: the old world is reset while the old backend still exists, and then that backend
// is shut down and replaced. A null backend gives the headless one. The new backend's own Init is
// not called here.
void Engine::Init(std::unique_ptr<Backend> backend) {
    auto& s = S();
    World::Get().Reset();
    Time::Reset();
    Input::Reset();
    s.afterFrame.clear();
    s.endOfFrame.clear();
    s.lastDraw.clear();
    s.quitting = false;
    s.exitCode = 0;
    s.pressed = false;
    s.dragging = false;
    s.overlaps.clear();
    if (s.backend) s.backend->Shutdown();
    s.backend = backend ? std::move(backend) : MakeHeadlessBackend();
}

void Engine::Shutdown() {
    auto& s = S();
    // The world goes first, so components being torn down still find the backend in place.
    World::Get().Reset();
    if (s.backend) s.backend->Shutdown();
    s.backend.reset();
}

Backend* Engine::backend() {
    return S().backend.get();
}

std::vector<DrawItem> Engine::BuildDrawList() {
    std::vector<DrawItem> items;
    BuildDrawList(items);
    return items;
}

namespace {

// The sprite that stands for a "default" material's main texture, made once per texture.
const SpritePtr& MainTextureSprite(const TexturePtr& texture) {
    static std::map<const Texture*, std::pair<std::weak_ptr<Texture>, SpritePtr>> sprites;
    auto& entry = sprites[texture.get()];
    if (entry.first.lock() != texture || !entry.second) {
        auto sprite = std::make_shared<Sprite>();
        sprite->path = texture->path;
        sprite->texture = texture;
        entry = {texture, std::move(sprite)};
        // Textures that are gone leave their entries behind; drop them now and then.
        if (sprites.size() > 64) {
            std::erase_if(sprites, [](const auto& kv) { return kv.second.first.expired(); });
        }
        return sprites[texture.get()].second;
    }
    return entry.second;
}

// The item a label draws.
void FillTextItem(const GameObject* go, const Text& txt, DrawItem& d) {
    d.kind = DrawItem::Kind::Text;
    d.toCanvas = go->transform()->LocalToWorld();
    d.local = go->transform()->rect();
    d.color = txt.color;
    d.text = txt.text;
    d.fontSize = txt.fontSize;
    d.font = txt.font;
    d.alignment = txt.alignment;
    d.bold = txt.bold;
}

}  // namespace

// Appends to out without clearing it. With hidden set, labels that are inactive or disabled are
// taken as well; empty ones are left out either way.
void Engine::CollectTexts(const GameObject* root, std::vector<DrawItem>& out, bool hidden) {
    if (!root) return;
    root->ForEachComponentInChildren<Text>(
        [&](Text* txt) {
            if (!hidden && !txt->isActiveAndEnabled()) return;
            if (txt->text.empty()) return;
            FillTextItem(txt->gameObject(), *txt, out.emplace_back());
        },
        hidden);
}

void Engine::BuildDrawList(std::vector<DrawItem>& items) {
    // The items of the last build are overwritten in place, so that their text keeps its room.
    size_t n = 0;
    // The string is moved out before the item is reset and put back empty, because resetting the
    // item whole would give up its buffer. The reference holds only until the next call, which may
    // grow the list.
    auto next = [&items, &n]() -> DrawItem& {
        if (n == items.size()) return items.emplace_back(), items[n++];
        DrawItem& d = items[n++];
        std::string text = std::move(d.text);
        text.clear();
        d = DrawItem{};
        d.text = std::move(text);
        return d;
    };
    static std::vector<GameObject*> order;  // kept for its room
    ui::DrawOrder(order);
    for (GameObject* go : order) {
        for (auto& c : go->components()) {
            if (!c->enabled()) continue;
            if (c->Is(Component::kImageKind)) {
                auto* img = static_cast<Image*>(c.get());
                // A "default" material only lends its main texture: the image draws that
                // texture as its sprite, tinted by the image colour.
                const SpritePtr* sprite = &img->sprite;
                const MaterialPtr* material = &img->material;
                static const MaterialPtr kNoMaterial;
                if (*material && (*material)->shader() == "default") {
                    if (!*sprite && (*material)->mainTexture()) {
                        sprite = &MainTextureSprite((*material)->mainTexture());
                    }
                    // From here on the image is treated as having no material, so the checks below
                    // and the drawn item see only its sprite and colour.
                    material = &kNoMaterial;
                }
                // An image with no sprite and no material is drawn only if it asks for a plain
                // fill, and then as a Rect. Transparency rules out an image only when it has no
                // material of its own.
                if (!*sprite && !img->fillWithoutSprite && !*material) continue;
                if (img->color.a <= 0.001f && !*material) continue;
                DrawItem& d = next();
                d.kind = *sprite || *material ? DrawItem::Kind::Sprite : DrawItem::Kind::Rect;
                d.toCanvas = go->transform()->LocalToWorld();
                d.local = go->transform()->rect();
                d.color = img->color;
                d.sprite = *sprite;
                d.material = *material;
                d.cornerRadius = img->cornerRadius;
                // Shrinks the rectangle to the sprite's proportions around the same centre. A 50
                // by 50 sprite in a 200 by 100 rectangle at the origin has k = min(4, 2) = 2,
                // giving 100 by 100 at x 50, y 0. Sizes of zero are left alone, which also avoids
                // a division by zero.
                if (img->preserveAspect && *sprite) {
                    Vector2 ns = (*sprite)->size();
                    if (ns.x > 0 && ns.y > 0 && d.local.width > 0 && d.local.height > 0) {
                        float k = std::min(d.local.width / ns.x, d.local.height / ns.y);
                        Vector2 c = d.local.center();
                        d.local = {c.x - ns.x * k / 2, c.y - ns.y * k / 2, ns.x * k, ns.y * k};
                    }
                }
            } else if (c->Is(Component::kTextKind)) {
                auto* txt = static_cast<Text*>(c.get());
                if (txt->text.empty() || txt->color.a <= 0.001f) continue;
                FillTextItem(go, *txt, next());
            }
        }
    }
    // Cuts off what remains of a longer previous list; those items would otherwise be drawn again.
    items.resize(n);
}

// Runs one whole frame in a fixed order. Input comes before the updates, so they see its effects
// in the same frame, and layout comes after all game code that may move things, just before
// drawing.
void Engine::Step(float dt) {
    auto& s = S();
    auto& w = World::Get();
    // 1. clock
    Time::Advance(dt);
    Input::BeginFrame();
    if (s.backend) s.backend->PollEvents();
    // 2. starts
    w.RunStarts();
    // 3. trigger entries
    RunTriggers();
    // 4. input
    // The frame's events go on the end of a list kept between frames (a nested frame stacks
    // its own on top) and come off again when they have been handled.
    auto& events = s.events;
    const size_t firstEvent = events.size();
    Input::TakeQueued(events);
    for (size_t k = firstEvent; k < events.size(); ++k) {
        // Copied, because a handler may step a nested frame, which appends to this list and may
        // move its storage.
        const InputEvent e = events[k];
        // Applied before delivery, so a handler that asks Input already finds this event taken
        // into account.
        Input::Apply(e);
        switch (e.type) {
            case InputEvent::Type::PointerDown:
            case InputEvent::Type::PointerMove:
            case InputEvent::Type::PointerUp:
                DeliverPointer(e);
                break;
            case InputEvent::Type::FocusLost:
                Application::SetFocus(false);
                break;
            case InputEvent::Type::FocusGained:
                Application::SetFocus(true);
                break;
            case InputEvent::Type::Quit:
                Application::Quit(0);
                break;
            default:
                break;
        }
    }
    if (events.size() > firstEvent) events.resize(firstEvent);
    // 5. updates (started components, in creation order)
    ForEachActiveComponent([](Component* c) {
        // A component created earlier in this frame but not yet started is skipped, so Update does
        // not run before its start.
        if (c->started() && !c->gameObject()->heldInHierarchy()) c->Update();
    });
    // 6. routines
    w.RunRoutines(WaitKind::Seconds);
    // 7. tweens
    Tweens::Step(dt);
    // 8. late updates, after-frame callbacks
    ForEachActiveComponent([](Component* c) {
        if (c->started() && !c->gameObject()->heldInHierarchy()) c->LateUpdate();
    });
    // Runs before layout and drawing, so what these callbacks change is still seen in this frame.
    RunCallbacks(s.afterFrame);
    // 9. layout and drawing
    ui::LayoutAll();
    // Layout runs with any backend, but the list is built only for one that draws. With others
    // lastDrawList keeps what it had.
    if (s.backend && s.backend->draws()) {
        BuildDrawList(s.lastDraw);
        s.backend->Render(s.lastDraw);
    }
    // 10. end of frame
    w.RunRoutines(WaitKind::EndOfFrame);
    // The picture is already made by now, so changes from here show in the next frame.
    RunCallbacks(s.endOfFrame);
    // 11. destruction, scene changes
    w.ProcessDestroyQueue();
    w.ProcessSceneChanges();
}

// Rounds to the nearest whole frame: a time worth 2.6 frames steps 3, and less than half a frame
// steps none. A quit ends the loop before the next step, not in the middle of one.
void Engine::RunFor(float seconds) {
    int frames = static_cast<int>(seconds / kHeadlessFrame + 0.5f);
    for (int i = 0; i < frames && !Application::quitting(); ++i) Step(kHeadlessFrame);
}

// The id is for RemoveAfterFrame only; given to RemoveEndOfFrame it matches nothing there. Ids
// start at 1, so 0 can stand for no callback. The callback runs every frame until it is removed.
int Engine::AddAfterFrame(std::function<void()> fn) {
    int id = S().nextId++;
    S().afterFrame[id] = std::make_shared<std::function<void()>>(std::move(fn));
    return id;
}
void Engine::RemoveAfterFrame(int id) {
    S().afterFrame.erase(id);
}
int Engine::AddEndOfFrame(std::function<void()> fn) {
    int id = S().nextId++;
    S().endOfFrame[id] = std::make_shared<std::function<void()>>(std::move(fn));
    return id;
}
void Engine::RemoveEndOfFrame(int id) {
    S().endOfFrame.erase(id);
}
const std::vector<DrawItem>& Engine::lastDrawList() {
    return S().lastDraw;
}

// The first call decides the exit code and later ones are ignored. The flag is set before the
// components are told, so a Quit from inside OnApplicationQuit returns at once instead of
// recursing. The current frame still runs to its end.
void Application::Quit(int exitCode) {
    auto& s = S();
    if (s.quitting) return;
    s.quitting = true;
    s.exitCode = exitCode;
    ForEachActiveComponent([](Component* c) { c->OnApplicationQuit(); });
}
bool Application::quitting() {
    return S().quitting;
}
int Application::exitCode() {
    return S().exitCode;
}
void Application::SetFocus(bool focus) {
    ForEachActiveComponent([focus](Component* c) { c->OnApplicationFocus(focus); });
}
void Application::ResetForTests() {
    S().quitting = false;
    S().exitCode = 0;
}

}  // namespace engine
