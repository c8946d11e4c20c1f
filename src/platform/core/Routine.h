#pragma once
// Routines: timed sequences written as C++20 coroutines and run by the main loop.
//
//   Routine fade(Handle<Image> image) {
//       for (int i = 0; i < 10; ++i) { ...; co_await WaitSeconds{0.1f}; }
//       co_await flash(image);           // runs another routine to completion inside this one
//   }
//
// A routine may only await WaitSeconds (game time), WaitRealSeconds (real time), NextFrame and another
// Routine. A routine never resumes in the frame in which it suspended, so a wait of 0 s takes one frame.
// Pass what a routine needs as parameters: a capturing lambda used as a routine dangles.
// Bind a child to a named local before awaiting it in a conditional: `co_await (c ? a() : b())` is
// miscompiled by g++ 12.
//
// Everything here runs on the main thread only.
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RoutinePool.h"

namespace gw {

struct WaitSeconds {
    float seconds; // game time (scaled); <= 0 waits one frame
};
struct WaitRealSeconds {
    float seconds; // real (unscaled) time; <= 0 waits one frame
};
struct NextFrame {};

struct RoutineClock {
    double gameTime = 0;
    double realTime = 0;
    std::uint64_t frame = 0;
};

using RoutineOwner = const void*; // the behaviour that owns the routine

struct RoutineId {
    std::uint32_t index = 0, generation = 0; // generation 0 is never used: a default id names nothing
    explicit operator bool() const { return generation != 0; }
};

namespace detail {

enum class RoutineWait : std::uint8_t { Step, GameSeconds, RealSeconds, NextFrame, Finished };

// What the scheduler keeps per top-level routine; every frame of its nested chain points here.
struct RoutineState {
    std::coroutine_handle<> root;
    std::coroutine_handle<> innermost; // the frame to resume next
    RoutineWait wait = RoutineWait::Step;
    float seconds = 0;       // the requested wait, until the scheduler turns it into a target
    std::uint32_t entry = 0; // its place in the scheduler's wake list
    RoutineOwner owner = nullptr;
    std::string name;
    std::uint32_t generation = 1;
    bool live = false;
    bool running = false; // inside a step: stopping is deferred until the step gives control back
    bool stopRequested = false;
    bool warnedSteps = false; // hit the per-frame step cap and said so
};

} // namespace detail

namespace detail {
struct RoutinePromise;
struct ChildAwaiter;
} // namespace detail

class Routine {
  public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }

  private:
    friend class RoutineScheduler;
    friend struct detail::RoutinePromise;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    Handle handle_;
};

namespace detail {

struct WaitAwaiter {
    RoutineState* state;
    RoutineWait wait;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {
        state->wait = wait;
        state->seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// The child becomes the innermost frame and the suspension returns to the scheduler, which resumes the
// child in its loop: a chain of children that finish at once never grows the stack.
struct ChildAwaiter {
    Routine::Handle child;
    Routine owned; // holds the child's frame when it was awaited as a temporary
    bool await_ready() const noexcept { return !child || child.done(); }
    void await_suspend(Routine::Handle parent) const noexcept;
    void await_resume() const;
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle self) const noexcept;
    void await_resume() const noexcept {}
};

struct RoutinePromise {
    RoutineState* state = nullptr;
    Routine::Handle parent;
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    WaitAwaiter await_transform(WaitSeconds w) const noexcept {
        return {state, RoutineWait::GameSeconds, w.seconds};
    }
    WaitAwaiter await_transform(WaitRealSeconds w) const noexcept {
        return {state, RoutineWait::RealSeconds, w.seconds};
    }
    WaitAwaiter await_transform(NextFrame) const noexcept { return {state, RoutineWait::NextFrame, 0}; }
    ChildAwaiter await_transform(Routine&& child) noexcept {
        Routine::Handle h = child.handle_;
        return {h, std::move(child)};
    }
    ChildAwaiter await_transform(Routine& child) noexcept { return {child.handle_, {}}; }

    static void* operator new(std::size_t size) { return RoutineFramePool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        RoutineFramePool::release(block, size);
    }
};

inline void ChildAwaiter::await_suspend(Routine::Handle parent) const noexcept {
    RoutinePromise& p = child.promise();
    p.parent = parent;
    p.state = parent.promise().state;
    p.state->innermost = child;
}

inline void ChildAwaiter::await_resume() const {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

inline void FinalAwaiter::await_suspend(Routine::Handle self) const noexcept {
    RoutinePromise& p = self.promise();
    if (p.parent)
        p.state->innermost = p.parent;
    else
        p.state->wait = RoutineWait::Finished;
}

} // namespace detail

inline Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

inline Routine::~Routine() {
    if (handle_) handle_.destroy();
}

class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler(); // ends every routine still running (their locals are destroyed)

    // Runs the routine's first step at once, inside this call. An empty name is allowed.
    // The id reads not running if the routine finished (or was stopped) in that first step.
    RoutineId start(Routine routine, RoutineOwner owner, std::string_view name = {});
    void stopAll(RoutineOwner owner); // ends only that owner's routines
    void stopByName(RoutineOwner owner,
                    std::string_view name); // the routines that owner started under the name
    void stop(RoutineId id);
    bool isRunning(RoutineId id) const;
    std::size_t count() const { return liveCount_; } // live top-level routines
    std::size_t countOf(RoutineOwner owner) const;

    void setClock(const RoutineClock& clock) {
        clock_ = clock;
    } // the engine sets it at the start of each frame
    const RoutineClock& clock() const { return clock_; }

    // Steps one resume may take without a wait (children that finish at once): past it the routine goes
    // on next frame, with one warning line, so a routine that never waits cannot hold the frame.
    void setStepLimit(long steps) { stepLimit_ = steps; }

    // Once per frame, after the per-frame calls: resumes every routine whose wait is over, in start
    // order. Routines started meanwhile run their first step at once and are left for the next frame.
    void resumeDue();

  private:
    // The per-frame check reads only this packed list, one entry per routine in start order; the state
    // itself is touched only when the routine is due. Ended entries drop out in resumeDue.
    struct WakeEntry {
        double target;       // game or real time at which the wait is over (+-inf: see isDue)
        std::uint64_t frame; // the frame in which the routine suspended
        std::uint32_t slot;
        detail::RoutineWait wait; // Finished: the routine has ended
    };

    bool isDue(const WakeEntry& e) const;
    void runSteps(detail::RoutineState& s);
    void arm(detail::RoutineState& s);
    void end(detail::RoutineState& s);
    void requestStop(detail::RoutineState& s);
    void keep(std::size_t from, std::size_t& kept);

    std::deque<detail::RoutineState> slots_; // a deque: states stay put while routines start others
    std::vector<WakeEntry> wake_;
    std::vector<std::uint32_t> free_;
    std::size_t liveCount_ = 0;
    long stepLimit_ = 16'000'000;
    RoutineClock clock_;
    bool resuming_ = false;
};

} // namespace gw
