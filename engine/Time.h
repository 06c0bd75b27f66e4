// The frame clock as the app sees it: time since start, frame time, fixed time step.
#pragma once

namespace engine {

class Time {
  public:
    static double time() { return time_; }
    static float deltaTime() { return delta_; }
    static float fixedDeltaTime() { return fixedDelta_; }
    static long frameCount() { return frames_; }

    // Driven by the frame loop only (and by tests that need a given clock).
    static void Advance(float dt) {
        delta_ = dt;
        time_ += dt;
        ++frames_;
    }
    static void Reset() {
        time_ = 0;
        delta_ = 0;
        frames_ = 0;
    }

  private:
    static inline double time_ = 0;
    static inline float delta_ = 0;
    static inline float fixedDelta_ = 0.02f;
    static inline long frames_ = 0;
};

}  // namespace engine
