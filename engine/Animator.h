// Animation controllers with named states: each state drives its object over time.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/GameObject.h"

namespace engine {

class Animator : public Component {
  public:
    // A state's driver gets the object and the time since the state began.
    using Driver = std::function<void(GameObject&, float)>;
    // A state loops until another is played; one given a length and a next state plays once
    // and then goes on to that state by itself.
    void AddState(const std::string& name, Driver driver, float length = 0,
                  std::string next = {});
    bool HasState(const std::string& name) const { return states_.count(name) > 0; }
    // Switches to the state (restarts it when it is already playing); unknown names are
    // logged and ignored.
    void Play(const std::string& name);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    size_t stateCount() const { return states_.size(); }

    void Update() override;

  private:
    struct State {
        Driver driver;
        float length = 0;
        std::string next;
    };
    std::map<std::string, State> states_;
    std::string current_;
    float time_ = 0;
};

}  // namespace engine
