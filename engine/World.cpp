// The engine's world: the loaded scenes, components in creation order, the start, routine,
// destruction and scene-change steps of the frame loop, and the routines' awaitables.
#include "engine/World.h"

#include <algorithm>

#include "engine/Backend.h"
#include "engine/Engine.h"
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

// Made on first request and placed last in the list. BuildScene inserts new scenes ahead of it, so
// the persistent scene stays behind the others.
Scene* World::Persistent() {
    for (auto& s : scenes) {
        if (s->persistent_) return s.get();
    }
    auto s = std::make_unique<Scene>("DontDestroyOnLoad");
    s->persistent_ = true;
    scenes.push_back(std::move(s));
    return scenes.back().get();
}

void World::OnComponentDestroyed(Component* c) {
    // Several paths may report the same component; only the first report has an effect.
    if (c->destroyed_) return;
    c->destroyed_ = true;
    StopRoutinesOf(c);
    for (auto& slot : components) {
        if (slot == c) {
            // The slot is emptied, not erased, so loops that walk the list by index keep their
            // place. CompactComponents removes the gaps later.
            slot = nullptr;
            break;
        }
    }
}

// Only marks the routines. One of them may be running this very call, and destroying its frame now
// would pull the ground from under it; RunRoutines frees it after its loop.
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
        // Stays in the list and is tried again in later passes until it becomes active.
        if (!c->isActiveAndEnabled()) continue;
        // Set before the call, so that a nested pass does not start the component twice.
        c->started_ = true;
        c->Start();
    }
    std::erase_if(pendingStart, [](const Ref<Component>& r) {
        Component* c = r.get();
        return !c || c->started_;
    });
}

void World::RunRoutines(WaitKind kind) {
    // Routines started during this pass have already run to their first wait, so they are not
    // looked at until the next one.
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RunningRoutine* r = routines[i].get();
        if (r->done) continue;
        Component* owner = r->owner.get();
        // An inactive owner ends the routine for good; activating the object again does not resume
        // it.
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            r->done = true;
            continue;
        }
        auto& p = r->handle.promise();
        // A held routine waiting for seconds has its deadline moved along with the clock: with
        // until at 5.0 and a frame of 0.1 it becomes 5.1, so the remaining wait is unchanged. This
        // happens in the Seconds pass only, as the end-of-frame pass would count the same frame
        // again.
        if (owner->gameObject()->heldInHierarchy()) {
            // Held: no time passes for it.
            if (kind == WaitKind::Seconds && p.wait == WaitKind::Seconds)
                p.until += Time::deltaTime();
            continue;
        }
        bool ready = false;
        if (kind == WaitKind::EndOfFrame) {
            ready = p.wait == WaitKind::EndOfFrame;
        } else if (p.wait == WaitKind::Seconds) {
            ready = Time::time() + 1e-6 >= p.until;
            // Records the overshoot: due at 1.000 and woken at 1.016 gives 0.016.
            if (ready) p.late = std::max(0.0, Time::time() - p.until);
        } else if (p.wait == WaitKind::Frame) {
            ready = Time::frameCount() > p.frame;
        }
        if (!ready) continue;
        // Cleared before resuming, because the routine's next wait writes this field while it
        // runs.
        p.wait = WaitKind::None;
        r->handle.resume();
        if (r->handle.done()) r->done = true;
    }
    // Frames are freed only after the loop, when none of the routines it resumed is still running.
    for (auto& r : routines) {
        if (r->done && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    std::erase_if(routines, [](auto& r) { return r->done; });
}

// Takes over the coroutine frame from the Routine. If the owner is missing or inactive, the frame
// is destroyed here without running a single line of it.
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
    // The list may grow while the routine runs and starts others. The entry itself lives on the
    // heap, so this pointer outlasts a move of the list.
    RunningRoutine* raw = rr.get();
    w.routines.push_back(std::move(rr));
    raw->handle.resume();  // runs until its first wait
    if (raw->handle.done()) raw->done = true;
}

void World::ProcessDestroyQueue() {
    // OnDisable and OnDestroy may queue further destructions, so this repeats until both queues
    // are empty.
    while (!componentDestroyQueue.empty() || !destroyQueue.empty()) {
        auto comps = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (auto& rc : comps) {
            Component* c = rc.get();
            if (!c) continue;
            GameObject* go = c->gameObject();
            // Read before the component is marked as destroyed, so OnDisable runs only for one
            // that was in use.
            bool wasActive = c->isActiveAndEnabled();
            OnComponentDestroyed(c);
            if (wasActive) c->OnDisable();
            c->OnDestroy();
            // Comes last, since it removes the object's owning pointer to the component whose
            // callbacks have just run.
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
        // Compacts only long lists that are more than half empty: of 300 slots, 150 gaps are left
        // alone and 151 are removed.
        if (nulls * 2 > components.size()) std::erase(components, nullptr);
    }
}

void World::UnloadScene(Scene* s) {
    // Weak references, because destroying one root may destroy others or move them to another
    // scene; each is checked again before its turn.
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
    // Placing it before the persistent scene makes persistent objects draw later, and so on top,
    // at equal sorting order. Without a persistent scene this is the end of the list.
    auto pos = std::find_if(scenes.begin(), scenes.end(), [](auto& s) { return s->persistent(); });
    scenes.insert(pos, std::move(sc));
    if (makeActive) active = raw;
    // Saved and put back, so a builder that builds another scene gets its own scene back as the
    // current one.
    Scene* prevBuilding = building;
    building = raw;
    ++scenesBuilt;
    Log::Trace("scene", name);
    auto builder = it->second;  // copy: the builder may register scenes
    builder();
    building = prevBuilding;
    return raw;
}

void World::ProcessSceneChanges() {
    if (!pendingLoad.empty()) {
        // Taken out before building, so a load requested by the builder is kept for the next call.
        std::string name = std::move(pendingLoad);
        pendingLoad.clear();
        // An unknown name leaves the present scenes loaded.
        if (builders.count(name)) {
            // Collected first, since UnloadScene erases from the list being walked.
            std::vector<Scene*> old;
            for (auto& s : scenes) {
                if (!s->persistent()) old.push_back(s.get());
            }
            for (Scene* s : old) UnloadScene(s);
            BuildScene(name, true);
            if (Backend* b = Engine::backend()) b->ScreenChanged();
        } else {
            Log::Info("scene not found: " + name);
        }
    }
    for (auto& op : asyncLoads) {
        if (op->done_) continue;
        // With 2 frames left, two calls report 0.9 and the third may build the scene, provided
        // activation is allowed.
        if (op->framesLeft_ > 0) {
            --op->framesLeft_;
            op->progress_ = 0.9f;
            continue;
        }
        if (!op->allowSceneActivation) continue;
        // Adds to the loaded scenes without unloading any, and becomes active only if no scene is.
        Scene* s = BuildScene(op->name_, false);
        if (s && !active) active = s;
        if (Backend* b = Engine::backend()) b->ScreenChanged();
        op->progress_ = 1.0f;
        op->done_ = true;
    }
    std::erase_if(asyncLoads, [](auto& op) { return op->done_; });
}

// Empties the world but keeps the registered builders, so scenes can be built again afterwards.
// Routine frames go first, while the objects they may refer to still exist.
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
    screenHolds.clear();
    Tweens::Clear();
}

// ---------------------------------------------------------------------------------------
// Routine awaitables

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    // An absolute time on the frame clock, which RunRoutines compares with the current time.
    h.promise().until = Time::time() + seconds;
    promise_ = &h.promise();
}

// Notes the current frame; the routine is ready once the count has passed it, so it cannot resume
// twice in one frame.
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Frame;
    h.promise().frame = Time::frameCount();
}

// Woken only by the EndOfFrame pass of RunRoutines; the other passes skip it.
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::EndOfFrame;
}

}  // namespace engine
