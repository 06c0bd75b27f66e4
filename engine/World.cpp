// Objects, components, transforms, scenes and routines: the engine's object model.
#include "engine/World.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

// ---------------------------------------------------------------------------------------
// World

World& World::Get() {
    static World w;
    return w;
}

Scene* World::Persistent() {
    for (auto& s : scenes) {
        if (s->persistent_) return s.get();
    }
    auto s = std::make_unique<Scene>("DontDestroyOnLoad");
    s->persistent_ = true;
    scenes.push_back(std::move(s));
    return scenes.back().get();
}

namespace {

Scene* SceneForNewRoot() {
    auto& w = World::Get();
    if (w.building) return w.building;
    if (w.active) return w.active;
    auto s = std::make_unique<Scene>("main");
    w.active = s.get();
    // keep the survivors' scene last
    auto it =
        std::find_if(w.scenes.begin(), w.scenes.end(), [](auto& sc) { return sc->persistent(); });
    w.scenes.insert(it, std::move(s));
    return w.active;
}

// Calls OnEnable/OnDisable on the subtree when its activity in the hierarchy changed.
void NotifyActivity(GameObject* go, bool nowActive) {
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
        if (ch->activeSelf()) NotifyActivity(ch, nowActive);
    }
}

// OnDisable and OnDestroy over a subtree, parents first. Children that an OnDestroy moves
// elsewhere (for example back to a pool) survive.
void DestroyTree(GameObject* go) {
    bool wasActive = go->activeInHierarchy();
    std::vector<Component*> comps;
    for (auto& c : go->components()) comps.push_back(c.get());
    for (Component* c : comps) {
        World::Get().OnComponentDestroyed(c);
        if (wasActive && c->enabled()) c->OnDisable();
        c->OnDestroy();
    }
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < go->childCount(); ++i) kids.emplace_back(go->child(i));
    for (auto& k : kids) {
        GameObject* ch = k.get();
        if (ch && ch->parent() == go) DestroyTree(ch);
    }
}

}  // namespace

void World::OnComponentDestroyed(Component* c) {
    if (c->destroyed_) return;
    c->destroyed_ = true;
    StopRoutinesOf(c);
    for (auto& slot : components) {
        if (slot == c) {
            slot = nullptr;
            break;
        }
    }
}

void World::StopRoutinesOf(Component* c) {
    for (auto& r : routines) {
        if (!r->done && r->owner.get() == c) r->done = true;
    }
}

void World::RunStarts() {
    // Components made while starting others start in the same pass.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i].get();
        if (!c || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    std::erase_if(pendingStart, [](const Ref<Component>& r) {
        Component* c = r.get();
        return !c || c->started_;
    });
}

void World::RunRoutines(WaitKind kind) {
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RunningRoutine* r = routines[i].get();
        if (r->done) continue;
        Component* owner = r->owner.get();
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            r->done = true;
            continue;
        }
        auto& p = r->handle.promise();
        bool ready = false;
        if (kind == WaitKind::EndOfFrame) {
            ready = p.wait == WaitKind::EndOfFrame;
        } else if (p.wait == WaitKind::Seconds) {
            ready = Time::time() + 1e-6 >= p.until;
        } else if (p.wait == WaitKind::Frame) {
            ready = Time::frameCount() > p.frame;
        }
        if (!ready) continue;
        p.wait = WaitKind::None;
        r->handle.resume();
        if (r->handle.done()) r->done = true;
    }
    for (auto& r : routines) {
        if (r->done && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    std::erase_if(routines, [](auto& r) { return r->done; });
}

void StartRoutine(Component* owner, Routine routine) {
    auto h = routine.release();
    if (!h) return;
    auto& w = World::Get();
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        h.destroy();
        return;
    }
    auto rr = std::make_unique<RunningRoutine>();
    rr->handle = h;
    rr->owner = Ref<Component>(owner);
    RunningRoutine* raw = rr.get();
    w.routines.push_back(std::move(rr));
    raw->handle.resume();  // runs until its first wait
    if (raw->handle.done()) raw->done = true;
}

void World::ProcessDestroyQueue() {
    while (!componentDestroyQueue.empty() || !destroyQueue.empty()) {
        auto comps = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (auto& rc : comps) {
            Component* c = rc.get();
            if (!c) continue;
            GameObject* go = c->gameObject();
            bool wasActive = c->isActiveAndEnabled();
            OnComponentDestroyed(c);
            if (wasActive) c->OnDisable();
            c->OnDestroy();
            std::erase_if(go->components_, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto& ro : objs) {
            if (GameObject* go = ro.get()) GameObject::DestroyImmediate(go);
        }
    }
    CompactComponents();
}

void World::CompactComponents() {
    if (components.size() > 256) {
        size_t nulls = std::count(components.begin(), components.end(), nullptr);
        if (nulls * 2 > components.size()) std::erase(components, nullptr);
    }
}

void World::UnloadScene(Scene* s) {
    std::vector<Ref<GameObject>> roots;
    for (auto& r : s->roots_) roots.emplace_back(r.get());
    for (auto& r : roots) {
        GameObject* go = r.get();
        if (go && go->scene_ == s && go->parent() == nullptr) GameObject::DestroyImmediate(go);
    }
    if (active == s) active = nullptr;
    std::erase_if(scenes, [s](auto& p) { return p.get() == s; });
}

Scene* World::BuildScene(const std::string& name, bool makeActive) {
    auto it = builders.find(name);
    if (it == builders.end()) {
        Log::Info("scene not found: " + name);
        return nullptr;
    }
    auto sc = std::make_unique<Scene>(name);
    Scene* raw = sc.get();
    auto pos = std::find_if(scenes.begin(), scenes.end(), [](auto& s) { return s->persistent(); });
    scenes.insert(pos, std::move(sc));
    if (makeActive) active = raw;
    Scene* prevBuilding = building;
    building = raw;
    Log::Trace("scene", name);
    auto builder = it->second;  // copy: the builder may register scenes
    builder();
    building = prevBuilding;
    return raw;
}

void World::ProcessSceneChanges() {
    if (!pendingLoad.empty()) {
        std::string name = std::move(pendingLoad);
        pendingLoad.clear();
        if (builders.count(name)) {
            std::vector<Scene*> old;
            for (auto& s : scenes) {
                if (!s->persistent()) old.push_back(s.get());
            }
            for (Scene* s : old) UnloadScene(s);
            BuildScene(name, true);
        } else {
            Log::Info("scene not found: " + name);
        }
    }
    for (auto& op : asyncLoads) {
        if (op->done_) continue;
        if (op->framesLeft_ > 0) {
            --op->framesLeft_;
            op->progress_ = 0.9f;
            continue;
        }
        if (!op->allowSceneActivation) continue;
        Scene* s = BuildScene(op->name_, false);
        if (s && !active) active = s;
        op->progress_ = 1.0f;
        op->done_ = true;
    }
    std::erase_if(asyncLoads, [](auto& op) { return op->done_; });
}

void World::Reset() {
    pendingLoad.clear();
    asyncLoads.clear();
    for (auto& r : routines) {
        if (r->handle) r->handle.destroy();
    }
    routines.clear();
    std::vector<Scene*> all;
    for (auto& s : scenes) all.push_back(s.get());
    for (Scene* s : all) UnloadScene(s);
    scenes.clear();
    active = nullptr;
    building = nullptr;
    components.clear();
    pendingStart.clear();
    destroyQueue.clear();
    componentDestroyQueue.clear();
    Tweens::Clear();
}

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

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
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

void GameObject::Attach(std::unique_ptr<Component> c) {
    auto& w = World::Get();
    Component* raw = c.get();
    raw->owner_ = this;
    raw->creationIndex_ = w.nextCreation++;
    components_.push_back(std::move(c));
    w.components.push_back(raw);
    raw->awoken_ = true;
    raw->Awake();
    if (raw->destroyed_) return;
    if (activeInHierarchy() && raw->enabled_) {
        raw->onEnableCalled_ = true;
        raw->OnEnable();
    }
    w.pendingStart.emplace_back(raw);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_) {
        if (!g->active_) return false;
    }
    return true;
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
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
    if (parent == parent_ && (parent || scene_)) return;
    for (GameObject* g = parent; g; g = g->parent_) {
        if (g == this) return;  // no cycles
    }
    bool was = activeInHierarchy();
    Vector3 worldPos = transform_.position();
    Vector3 worldScale = transform_.localScale();
    for (GameObject* g = parent_; g; g = g->parent_) {
        Vector3 s = g->transform_.localScale();
        worldScale = {worldScale.x * s.x, worldScale.y * s.y, worldScale.z * s.z};
    }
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
        auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        transform_.SetLocalScale(
            {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    PropagateActive(was);
}

int GameObject::siblingIndex() const {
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
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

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
    auto self = go->Detach();
    self.reset();
}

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
    if (!go->activeInHierarchy()) return;
    if (go->name() == name) out.push_back(go);
    for (auto& ch : go->children()) CollectByName(ch.get(), name, out);
}
}  // namespace

std::vector<GameObject*> GameObject::FindAll(const std::string& name) {
    std::vector<GameObject*> out;
    for (Scene* s : SceneManager::scenes()) {
        for (auto& r : s->roots()) CollectByName(r.get(), name, out);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Transform

const std::shared_ptr<int>& Transform::aliveToken() const {
    return owner_->aliveToken();
}

Vector2 Transform::AnchorReference() const {
    const GameObject* p = owner_->parent();
    if (!p) return {0, 0};
    Rect pr = p->transform()->rect();
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vector3 Transform::localPosition() const {
    Vector2 ref = AnchorReference();
    return {anchored_.x + ref.x, anchored_.y + ref.y, z_};
}

void Transform::SetLocalPosition(Vector3 p) {
    Vector2 ref = AnchorReference();
    anchored_ = {p.x - ref.x, p.y - ref.y};
    z_ = p.z;
}

void Transform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchored_ = {0, 0};
}

Vector2 Transform::size() const {
    const GameObject* p = owner_->parent();
    Vector2 ps = p ? p->transform()->size() : Vector2();
    return {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Rect Transform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Affine Transform::LocalMatrix() const {
    Vector3 lp = localPosition();
    float rad = euler_.z * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    float flip = std::cos(euler_.y * kDeg2Rad) < -1e-4f ? -1.0f : 1.0f;
    float flipY = std::cos(euler_.x * kDeg2Rad) < -1e-4f ? -1.0f : 1.0f;
    float sx = scale_.x * flip, sy = scale_.y * flipY;
    return {cs * sx, sn * sx, -sn * sy, cs * sy, lp.x, lp.y};
}

Affine Transform::LocalToWorld() const {
    Affine m = LocalMatrix();
    for (const GameObject* g = owner_->parent(); g; g = g->parent()) {
        m = g->transform()->LocalMatrix() * m;
    }
    return m;
}

Vector3 Transform::position() const {
    const GameObject* p = owner_->parent();
    Vector3 lp = localPosition();
    if (!p) return lp;
    Vector2 w = p->transform()->LocalToWorld().Apply(lp.xy());
    return {w.x, w.y, lp.z + p->transform()->position().z};
}

void Transform::SetPosition(Vector3 world) {
    const GameObject* p = owner_->parent();
    if (!p) {
        SetLocalPosition(world);
        return;
    }
    Affine inv;
    if (!p->transform()->LocalToWorld().Invert(inv)) return;
    Vector2 l = inv.Apply(world.xy());
    SetLocalPosition({l.x, l.y, world.z - p->transform()->position().z});
}

bool Transform::WorldToLocal(Vector2 world, Vector2& local) const {
    Affine inv;
    if (!LocalToWorld().Invert(inv)) return false;
    local = inv.Apply(world);
    return true;
}

bool Transform::ContainsWorldPoint(Vector2 world) const {
    Vector2 l;
    if (!WorldToLocal(world, l)) return false;
    return rect().Contains(l);
}

Transform* Transform::parent() const {
    return owner_->parent() ? owner_->parent()->transform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? parent->gameObject() : nullptr, worldPositionStays);
}
int Transform::childCount() const {
    return owner_->childCount();
}
Transform* Transform::GetChild(int index) const {
    GameObject* c = owner_->child(index);
    return c ? c->transform() : nullptr;
}
int Transform::GetSiblingIndex() const {
    return owner_->siblingIndex();
}
void Transform::SetSiblingIndex(int index) {
    owner_->SetSiblingIndex(index);
}
void Transform::SetAsLastSibling() {
    owner_->SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    owner_->SetSiblingIndex(0);
}
Transform* Transform::Find(const std::string& name) const {
    GameObject* c = owner_->FindChild(name);
    return c ? c->transform() : nullptr;
}

// ---------------------------------------------------------------------------------------
// SceneManager

void SceneManager::Register(const std::string& name, Builder builder) {
    World::Get().builders[name] = std::move(builder);
}

bool SceneManager::Has(const std::string& name) {
    return World::Get().builders.count(name) > 0;
}

void SceneManager::LoadScene(const std::string& name) {
    World::Get().pendingLoad = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = name;
    if (!Has(name)) {
        Log::Info("scene not found: " + name);
        op->done_ = true;
        return op;
    }
    World::Get().asyncLoads.push_back(op);
    return op;
}

void SceneManager::UnloadScene(const std::string& name) {
    auto& w = World::Get();
    for (auto& s : w.scenes) {
        if (s->name() == name && !s->persistent()) {
            w.UnloadScene(s.get());
            return;
        }
    }
}

void SceneManager::SetActiveScene(const std::string& name) {
    for (auto& s : World::Get().scenes) {
        if (s->name() == name) World::Get().active = s.get();
    }
}

std::string SceneManager::activeSceneName() {
    auto* a = World::Get().active;
    return a ? a->name() : std::string();
}

std::vector<std::string> SceneManager::loadedSceneNames() {
    std::vector<std::string> out;
    for (auto& s : World::Get().scenes) {
        if (!s->persistent()) out.push_back(s->name());
    }
    return out;
}

std::vector<Scene*> SceneManager::scenes() {
    std::vector<Scene*> out;
    for (auto& s : World::Get().scenes) out.push_back(s.get());
    return out;
}

void SceneManager::LoadSceneImmediate(const std::string& name) {
    auto& w = World::Get();
    w.pendingLoad = name;
    w.ProcessSceneChanges();
}

// ---------------------------------------------------------------------------------------
// Routine awaitables

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().until = Time::time() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Frame;
    h.promise().frame = Time::frameCount();
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::EndOfFrame;
}

}  // namespace engine
