// Objects, components, transforms and weak handles: the core of the engine's object model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Component;
class GameObject;
class Scene;
struct PointerEventData;
class BoxCollider2D;
class Routine;

// A weak handle: reads as null once its object (or component) is gone.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined below, once GameObject and Component are complete
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        alive_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> alive_;
};

// Position, rotation, scale and rectangle of an object. Every object has one; the rectangle
// fields (anchors, pivot, size) matter for UI objects and are harmless elsewhere.
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    const std::shared_ptr<int>& aliveToken() const;

    // Local position: the pivot relative to the parent's pivot, in the parent's units.
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);
    Vector3 localScale() const { return scale_; }
    void SetLocalScale(Vector3 s) { scale_ = s; }
    // Euler angles in degrees. z turns in the plane; y (a turn about the up axis) shows as
    // facing left (cos y < 0, drawn mirrored) or right.
    Vector3 localEulerAngles() const { return euler_; }
    void SetLocalEulerAngles(Vector3 e) { euler_ = e; }

    // World space is canvas space: units of the 1920 x 1080 canvas, origin at its centre,
    // y up.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Affine LocalToWorld() const;
    Affine LocalMatrix() const;

    // Rectangle.
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const { return anchored_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetPivot(Vector2 v) { pivot_ = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }
    void SetAnchoredPosition(Vector2 v) { anchored_ = v; }
    // Fills the parent: anchors (0,0)-(1,1), size delta 0, anchored position 0.
    void Stretch();
    // The actual size (anchors and size delta against the parent's size).
    Vector2 size() const;
    // The rectangle in local space (pivot at the origin).
    Rect rect() const;
    // The anchor reference point in the parent's local space.
    Vector2 AnchorReference() const;
    // Whether a world (canvas) point lies inside the rectangle.
    bool ContainsWorldPoint(Vector2 world) const;
    // Converts a world point into this rectangle's local space; false when the transform is
    // degenerate (zero scale).
    bool WorldToLocal(Vector2 world, Vector2& local) const;

    // Hierarchy (forwarded to the object).
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* Find(const std::string& name) const;  // a direct child by name

  private:
    GameObject* owner_;
    Vector2 anchored_{0, 0};
    float z_ = 0;
    Vector3 scale_{1, 1, 1};
    Vector3 euler_{0, 0, 0};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{0, 0};
};

// Pointer handler kinds, as a bit mask.
enum PointerKind : unsigned {
    kPointerDown = 1,
    kPointerUp = 2,
    kPointerClick = 4,
    kPointerExit = 8,
    kBeginDrag = 16,
    kDrag = 32,
    kEndDrag = 64,
    kPointerEnter = 128,
};

class Component {
  public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    template <typename T>
    T* GetComponent() const;

    // Routines owned by this component: stopped when it is destroyed or its object is
    // deactivated.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();
    // A one-off callback after a number of seconds (a routine underneath).
    void Invoke(float seconds, std::function<void()> fn);

    // Life cycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationQuit() {}

    // Pointer handlers: a component declares which kinds it handles; events go to the first
    // object, from the hit target upwards, that has a handler of that kind.
    virtual unsigned PointerHandlers() const { return 0; }
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}

    // 2D trigger entry, reported once per overlap.
    virtual void OnTriggerEnter2D(BoxCollider2D& /*other*/) {}

    const std::shared_ptr<int>& aliveToken() const { return alive_; }
    uint64_t creationIndex() const { return creationIndex_; }

    // The kinds the engine's per-frame passes look for, set by the constructors of those
    // classes, so that the passes need no cast to find them.
    enum Kind : uint8_t { kGraphicKind = 1, kImageKind = 2, kTextKind = 4, kLayoutKind = 8 };
    bool Is(Kind k) const { return (kinds_ & k) != 0; }

  protected:
    uint8_t kinds_ = 0;

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
    bool onEnableCalled_ = false;
    uint64_t creationIndex_ = 0;
    std::shared_ptr<int> alive_;
};

class GameObject {
  public:
    // Creates an object under parent, or at the top level of the scene that is being built
    // (else the active scene) when parent is null.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // Deferred: the object and its subtree go at the end of the frame.
    static void Destroy(GameObject* go);
    static void Destroy(Component* c);
    // Immediate destruction (scene unload, tests).
    static void DestroyImmediate(GameObject* go);
    // The topmost (last drawn) active object of that name, or null.
    static GameObject* Find(const std::string& name);
    static std::vector<GameObject*> FindAll(const std::string& name);
    static void DontDestroyOnLoad(GameObject* go);

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);

    // Holding: a held object and everything under it stand still. Their components get no
    // Update or LateUpdate, their routines wait (a wait for seconds counts no time while
    // held), tweens of them do not advance, touches pass them by and their trigger areas
    // report nothing new; letting go goes on where they stopped. Holds nest (each Hold needs
    // its Release). KeepLive marks a part of a held object that stays live (a question asked
    // over a held screen); a hold on the part itself still holds it.
    void Hold();
    void Release();
    void KeepLive(bool on);
    bool heldInHierarchy() const;
    // Whether any object is held at all (a quick check for the frame loop).
    static bool anyHeld() { return holds_ > 0; }
    bool destroyed() const { return pendingDestroy_; }

    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    // A descendant by path of names "a/b/c", or null.
    GameObject* FindChild(const std::string& path) const;
    Scene* scene() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_) {
            if (auto* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    // Calls fn(T*) for each component GetComponentsInChildren would list, in the same order,
    // without building the list; fn must not add or remove objects or components.
    template <typename T, typename Fn>
    void ForEachComponentInChildren(Fn&& fn, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) fn(t);
        }
        for (auto& ch : children_) ch->ForEachComponentInChildren<T>(fn, includeInactive);
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::shared_ptr<int>& aliveToken() const { return alive_; }

  private:
    friend class World;
    friend class Scene;
    friend class Component;
    explicit GameObject(std::string name);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool wasActive);
    void MarkDestroyed();
    std::unique_ptr<GameObject> Detach();

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool pendingDestroy_ = false;
    int hold_ = 0;  // holds on this object
    int live_ = 0;  // marks that keep it live under a held parent
    static inline int holds_ = 0;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on top-level objects
    Transform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<int> alive_;
};

template <typename T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <typename T>
Ref<T>::Ref(T* p) : ptr_(p) {
    if (p) alive_ = p->aliveToken();
}

}  // namespace engine
