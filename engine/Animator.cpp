// Animation controller with named states.
#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

void Animator::AddState(const std::string& name, Driver driver) {
    states_[name] = std::move(driver);
}

void Animator::Play(const std::string& name) {
    if (!states_.count(name)) {
        Log::Info("animation state not found: " + name);
        return;
    }
    current_ = name;
    time_ = 0;
    if (auto& d = states_[name]; d && gameObject()) d(*gameObject(), 0);
}

void Animator::Update() {
    if (current_.empty()) return;
    time_ += Time::deltaTime();
    auto it = states_.find(current_);
    if (it != states_.end() && it->second) it->second(*gameObject(), time_);
}

}  // namespace engine
