// Objects and components: creation, activity and its notifications, parents and sibling
// order, finding by name, and destruction (deferred, immediate, surviving scene changes).
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace engine {

namespace {

// Keeps the object tree, whose nodes are owned by unique_ptr lists: a parent's children_ or a
// scene's roots_, with parent_ or scene_ recording which. Creating, detaching and re-parenting all
// move that ownership. Activity changes compare the effective state before and after, then notify
// the subtree through NotifyActivity. Components register with the World, which holds the pending
// starts, routines and destruction queues. Destroy only queues, while DestroyImmediate runs the
// callbacks through DestroyTree and frees the subtree at once.
Scene* SceneForNewRoot() {
    auto& w = World::Get();
    if (w.building) return w.building;
    if (w.active) return w.active;
    auto s = std::make_unique<Scene>("main");
    w.active = s.get();
    // keep the survivors' scene last
    auto it =
        std::find_if(w.scenes.begin(), w.scenes.end(), [](auto& sc) { return sc->persistent(); });
    // With no persistent scene the search yields end(), so the new scene is simply appended.
    w.scenes.insert(it, std::move(s));
    return w.active;
}

// Calls OnEnable/OnDisable on the subtree when its activity in the hierarchy changed.
void NotifyActivity(GameObject* go, bool nowActive) {
    // Indexing with a fresh size() each pass stays valid when a callback adds a component and the
    // vector reallocates.
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c->enabled()) continue;
        if (nowActive) {
            c->OnEnable();
        } else {
            World::Get().StopRoutinesOf(c);
            c->OnDisable();
        }
    }
    for (int i = 0; i < go->childCount(); ++i) {
        GameObject* ch = go->child(i);
        // A child that is itself switched off was inactive before and stays so, hence its branch
        // gets no callback.
        if (ch->activeSelf()) NotifyActivity(ch, nowActive);
    }
}

// OnDisable and OnDestroy over a subtree, parents first. Children that an OnDestroy moves
// elsewhere (for example back to a pool) survive.
void DestroyTree(GameObject* go) {
    // Read once before the callbacks, which may change activity, so that all components here are
    // judged by the same state.
    bool wasActive = go->activeInHierarchy();
    std::vector<Component*> comps;
    for (auto& c : go->components()) comps.push_back(c.get());
    for (Component* c : comps) {
        World::Get().OnComponentDestroyed(c);
        if (wasActive && c->enabled()) c->OnDisable();
        c->OnDestroy();
    }
    // Weak handles, because one child's OnDestroy may free or move a sibling: a freed one reads as
    // null, and a moved one fails the parent check below.
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < go->childCount(); ++i) kids.emplace_back(go->child(i));
    for (auto& k : kids) {
        GameObject* ch = k.get();
        if (ch && ch->parent() == go) DestroyTree(ch);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Component

Component::Component() : alive_(std::make_shared<int>(0)) {}
Component::~Component() = default;

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Under an inactive object only the flag is stored; NotifyActivity looks at it when the object
    // becomes active and calls OnEnable then.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
    if (on) {
        OnEnable();
        if (!started_) World::Get().pendingStart.emplace_back(this);
    } else {
        OnDisable();
    }
}

void Component::StartCoroutine(Routine routine) {
    StartRoutine(this, std::move(routine));
}

void Component::StopAllCoroutines() {
    World::Get().StopRoutinesOf(this);
}

namespace {
// Both parameters are taken by value so that they live in the coroutine's frame; Invoke has long
// returned when the wait ends.
Routine InvokeAfter(float seconds, std::function<void()> fn) {
    co_await WaitForSeconds(seconds);
    if (fn) fn();
}
}  // namespace

void Component::Invoke(float seconds, std::function<void()> fn) {
    StartCoroutine(InvokeAfter(seconds, std::move(fn)));
}

// ---------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string name)
    : name_(std::move(name)), transform_(this), alive_(std::make_shared<int>(0)) {}

GameObject::~GameObject() {
    // Gives back the holds still open on this object, otherwise anyHeld() would stay true. With
    // hold_ at 2 and holds_ at 3, one hold remains for the others.
    holds_ -= hold_;
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    // The constructor is private, so make_unique cannot reach it.
    auto go = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* raw = go.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(go));
    } else {
        Scene* s = SceneForNewRoot();
        raw->scene_ = s;
        s->roots_.push_back(std::move(go));
    }
    return raw;
}

// Owner, creation index and both lists are set before Awake runs, so Awake can already use
// gameObject() and find its sibling components. Start is not called here but queued.
void GameObject::Attach(std::unique_ptr<Component> c) {
    auto& w = World::Get();
    Component* raw = c.get();
    raw->owner_ = this;
    raw->creationIndex_ = w.nextCreation++;
    components_.push_back(std::move(c));
    w.components.push_back(raw);
    raw->awoken_ = true;
    raw->Awake();
    // A component marked destroyed by the end of its Awake gets neither OnEnable nor a queued
    // Start.
    if (raw->destroyed_) return;
    if (activeInHierarchy() && raw->enabled_) {
        raw->onEnableCalled_ = true;
        raw->OnEnable();
    }
    w.pendingStart.emplace_back(raw);
}

void GameObject::Hold() {
    ++hold_;
    ++holds_;
}

void GameObject::Release() {
    // A surplus Release is ignored, which keeps both counts from going negative.
    if (hold_ == 0) return;
    --hold_;
    --holds_;
}

void GameObject::KeepLive(bool on) {
    // Clamped at zero so that a surplus KeepLive(false) does not cancel a later KeepLive(true): 0
    // stays 0, then becomes 1.
    live_ = std::max(0, live_ + (on ? 1 : -1));
}

// Walks upwards and lets the nearest mark decide. For a button in a live panel on a held screen,
// the panel's mark is met first and the result is false. On one object the hold is tested before
// the live mark, so the hold wins.
bool GameObject::heldInHierarchy() const {
    if (holds_ == 0) return false;
    for (const GameObject* g = this; g; g = g->parent_) {
        if (g->hold_ > 0) return true;
        if (g->live_ > 0) return false;
    }
    return false;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_) {
        if (!g->active_) return false;
    }
    return true;
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    // Must be read before the flag changes. Under an inactive parent it is false both before and
    // after, so no callbacks follow.
    bool was = activeInHierarchy();
    active_ = on;
    PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    NotifyActivity(this, now);
    if (now) {
        // components that have not started yet start on the next frame
        ForEachComponentInChildren<Component>([](Component* c) {
            if (!c->started_) World::Get().pendingStart.emplace_back(c);
        });
    }
}

GameObject* GameObject::child(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)].get();
}

Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

// Hands the caller ownership of this object with its subtree intact, or null when no list holds
// it. Dropping the result frees the object.
std::unique_ptr<GameObject> GameObject::Detach() {
    std::unique_ptr<GameObject> self;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == this) {
                self = std::move(*it);
                list.erase(it);
                return;
            }
        }
    };
    if (parent_) {
        take(parent_->children_);
    } else if (scene_) {
        take(scene_->roots_);
    }
    parent_ = nullptr;
    scene_ = nullptr;
    return self;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    // A null parent counts as no change only if the object is already a scene root; one in no list
    // goes on.
    if (parent == parent_ && (parent || scene_)) return;
    for (GameObject* g = parent; g; g = g->parent_) {
        if (g == this) return;  // no cycles
    }
    bool was = activeInHierarchy();
    Vector3 worldPos = transform_.position();
    // World scale is the product of the local scales up the chain. Local 2 under a parent of 3
    // gives 6; under a new parent of 1.5 the local scale becomes 6 / 1.5 = 4.
    Vector3 worldScale = transform_.localScale();
    for (GameObject* g = parent_; g; g = g->parent_) {
        Vector3 s = g->transform_.localScale();
        worldScale = {worldScale.x * s.x, worldScale.y * s.y, worldScale.z * s.z};
    }
    // Read before Detach, which clears the parent_ and scene_ this depends on.
    Scene* oldScene = scene();
    auto self = Detach();
    if (!self) return;
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        Scene* s = oldScene ? oldScene : SceneForNewRoot();
        scene_ = s;
        s->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        Vector3 ps{1, 1, 1};
        for (GameObject* g = parent_; g; g = g->parent_) {
            Vector3 s = g->transform_.localScale();
            ps = {ps.x * s.x, ps.y * s.y, ps.z * s.z};
        }
        // An axis on which the new parents have practically zero scale keeps the undivided value
        // instead of becoming infinite.
        auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        transform_.SetLocalScale(
            {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    PropagateActive(was);
}

int GameObject::siblingIndex() const {
    // An object in no list searches its own children, where it cannot occur, and so gets 0.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    int cur = siblingIndex();
    auto self = std::move((*list)[static_cast<size_t>(cur)]);
    list->erase(list->begin() + cur);
    // Clamped after the removal, so index is the final position: in A B C, moving A to 2 gives B C
    // A, and larger values give the same. Negative values move to the front.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

// Resolves one name per level, taking the first sibling that matches, inactive ones included. It
// does not backtrack: if two children are called "a" and only the second has a "b", "a/b" yields
// null.
GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_) {
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

void GameObject::Destroy(GameObject* go) {
    // The mark keeps an object from being queued twice.
    if (!go || go->pendingDestroy_) return;
    go->pendingDestroy_ = true;
    World::Get().destroyQueue.emplace_back(go);
}

void GameObject::Destroy(Component* c) {
    if (!c) return;
    World::Get().componentDestroyQueue.emplace_back(c);
}

void GameObject::DestroyImmediate(GameObject* go) {
    if (!go) return;
    go->pendingDestroy_ = true;
    DestroyTree(go);
    // Taken out of its owner's list first, so the list no longer holds the object while its
    // destructors run.
    auto self = go->Detach();
    self.reset();
}

// Moves the whole tree: called on a leaf, it climbs to the topmost ancestor, since only roots
// belong to a scene directly.
void GameObject::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    while (go->parent_) go = go->parent_;
    Scene* p = World::Get().Persistent();
    if (go->scene_ == p) return;
    auto self = go->Detach();
    if (!self) return;
    go->scene_ = p;
    p->roots_.push_back(std::move(self));
}

namespace {
void CollectByName(GameObject* go, const std::string& name, std::vector<GameObject*>& out) {
    // An inactive object ends the descent, as nothing below it can be active.
    if (!go->activeInHierarchy()) return;
    if (go->name() == name) out.push_back(go);
    for (auto& ch : go->children()) CollectByName(ch.get(), name, out);
}
}  // namespace

// Lists matches scene by scene, a parent before its children and siblings in order.
std::vector<GameObject*> GameObject::FindAll(const std::string& name) {
    std::vector<GameObject*> out;
    for (Scene* s : SceneManager::scenes()) {
        for (auto& r : s->roots()) CollectByName(r.get(), name, out);
    }
    return out;
}

}  // namespace engine
