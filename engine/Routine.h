// Routines: C++20 coroutines run by the frame loop that wait seconds, one frame or the end
// of the frame. A routine belongs to a component and stops with it.
//
//   engine::Routine Intro() {
//       co_await engine::WaitForSeconds(2.0f);
//       notice->SetActive(true);
//   }
//   ... StartCoroutine(Intro());
#pragma once

#include <exception>
#include <utility>

#include "engine/Portability.h"

namespace engine {

enum class WaitKind { None, Seconds, Frame, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;  // for Seconds: clock time at which the wait is over
        double late = 0;   // for Seconds: how far past `until` the frame that ended it came
        long frame = 0;    // for Frame: the frame in which it started waiting

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

// Awaitables.
// Its result is how many seconds late (at most a frame's) the frame that ended the wait came,
// for a routine that counts a later wait from the time this one was due.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    double await_resume() const noexcept { return promise_ ? promise_->late : 0.0; }

  private:
    mutable Routine::promise_type* promise_ = nullptr;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
