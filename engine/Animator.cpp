// Animation controller with named states.
#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

// Keeps a table of named states and runs the current one: Play selects a state and drives it at
// time 0, then each Update adds the frame's delta and either hands over to the next state or calls
// the driver with the accumulated time.
void Animator::AddState(const std::string& name, Driver driver, float length, std::string next) {
    states_[name] = State{std::move(driver), length, std::move(next)};
}

void Animator::Play(const std::string& name) {
    if (!states_.count(name)) {
        Log::Info("animation state not found: " + name);
        return;
    }
    current_ = name;
    time_ = 0;
    if (auto& d = states_[name].driver; d && gameObject()) d(*gameObject(), 0);
}

void Animator::Update() {
    if (current_.empty()) return;
    time_ += Time::deltaTime();
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const State& state = it->second;
    // A next state that was never added fails this test, so the finished state goes on being
    // driven past its length.
    if (state.length > 0 && !state.next.empty() && time_ >= state.length &&
        states_.count(state.next)) {
        // Played once: the next state takes over from its start.
        Play(state.next);
        return;
    }
    if (state.driver) state.driver(*gameObject(), time_);
}

}  // namespace engine
