#include "platform/core/Routine.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Log.h"

namespace gw {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

std::string routineLabel(const detail::RoutineState& s) {
    return s.name.empty() ? std::string("an unnamed routine") : "routine '" + s.name + "'";
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

} // namespace

RoutineScheduler::~RoutineScheduler() {
    // By index: a destructor that starts a routine grows the deque.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) end(slots_[i]);
}

RoutineId RoutineScheduler::start(Routine routine, RoutineOwner owner, std::string_view name) {
    if (!routine) {
        Log::error("start routine '" + std::string(name) +
                   "': the routine is empty (already started or moved)");
        return {};
    }
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    detail::RoutineState& s = slots_[index];
    Routine::Handle root = routine.release();
    root.promise().state = &s;
    s.root = root;
    s.innermost = root;
    s.owner = owner;
    s.name.assign(name);
    s.live = true;
    s.stopRequested = false;
    s.warnedSteps = false;
    ++liveCount_;
    // The entry is placed before the first step, so routines it starts come after it. Nothing moves
    // entries while it runs: only resumeDue compacts, after its pass.
    s.entry = static_cast<std::uint32_t>(wake_.size());
    wake_.push_back({kNever, 0, index, detail::RoutineWait::Step});

    const RoutineId id{index, s.generation};
    runSteps(s);
    return id;
}

void RoutineScheduler::runSteps(detail::RoutineState& s) {
    s.running = true;
    long steps = 0;
    do {
        s.wait = detail::RoutineWait::Step;
        s.innermost.resume();
    } while (s.wait == detail::RoutineWait::Step && !s.stopRequested && ++steps < stepLimit_);
    s.running = false;
    if (s.wait == detail::RoutineWait::Step && !s.stopRequested) {
        if (!s.warnedSteps)
            Log::warning(routineLabel(s) + " took " + std::to_string(stepLimit_) +
                         " steps in one frame without waiting; it goes on next frame");
        s.warnedSteps = true;
        s.wait = detail::RoutineWait::NextFrame;
    }

    if (s.wait == detail::RoutineWait::Finished) {
        auto root = Routine::Handle::from_address(s.root.address());
        if (const std::exception_ptr& error = root.promise().exception)
            Log::error(routineLabel(s) + " ended by an exception: " + describe(error));
        end(s);
    } else if (s.stopRequested) {
        end(s);
    } else {
        arm(s);
    }
}

void RoutineScheduler::arm(detail::RoutineState& s) {
    WakeEntry& e = wake_[s.entry];
    e.wait = s.wait;
    e.frame = clock_.frame;
    if (s.wait == detail::RoutineWait::NextFrame) {
        e.target = -kNever;
        return;
    }
    float seconds = s.seconds;
    if (std::isnan(seconds)) {
        Log::error(routineLabel(s) + " asked to wait NaN seconds; it waits one frame");
        seconds = 0;
    }
    if (seconds < 0) seconds = 0;
    // The float the game wrote stands for any value within its precision: 0.1f is a little above 0.1, and
    // six frames of 1/60 s must still reach it.
    const double span = static_cast<double>(seconds) * (1.0 - FLT_EPSILON);
    e.target = (s.wait == detail::RoutineWait::GameSeconds ? clock_.gameTime : clock_.realTime) + span;
}

bool RoutineScheduler::isDue(const WakeEntry& e) const {
    // Without branches on the kind: a frame wait's target is -inf, an ended or starting routine's +inf.
    const double now = e.wait == detail::RoutineWait::RealSeconds ? clock_.realTime : clock_.gameTime;
    return (e.frame < clock_.frame) & (now >= e.target);
}

void RoutineScheduler::end(detail::RoutineState& s) {
    // Marked ended before the frames go, so a destructor that stops this routine again does nothing.
    s.live = false;
    s.running = false;
    wake_[s.entry] = {kNever, 0, wake_[s.entry].slot, detail::RoutineWait::Finished};
    s.stopRequested = false;
    if (++s.generation == 0) s.generation = 1;
    --liveCount_;
    std::coroutine_handle<> root = s.root;
    s.root = {};
    s.innermost = {};
    root.destroy(); // unwinds the chain: each frame destroys the child it awaits
}

void RoutineScheduler::requestStop(detail::RoutineState& s) {
    if (!s.live) return;
    if (s.running)
        s.stopRequested = true;
    else
        end(s);
}

void RoutineScheduler::stop(RoutineId id) {
    if (isRunning(id)) requestStop(slots_[id.index]);
}

void RoutineScheduler::stopAll(RoutineOwner owner) {
    // Routines started by destructors while this runs are left alone.
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (slots_[i].live && slots_[i].owner == owner) requestStop(slots_[i]);
}

void RoutineScheduler::stopByName(RoutineOwner owner, std::string_view name) {
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (slots_[i].live && slots_[i].owner == owner && slots_[i].name == name) requestStop(slots_[i]);
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    return id && id.index < slots_.size() && slots_[id.index].live &&
           slots_[id.index].generation == id.generation;
}

std::size_t RoutineScheduler::countOf(RoutineOwner owner) const {
    std::size_t n = 0;
    for (const detail::RoutineState& s : slots_)
        if (s.live && s.owner == owner) ++n;
    return n;
}

void RoutineScheduler::resumeDue() {
    if (resuming_) {
        Log::error("routines: resumeDue called from inside a routine; ignored");
        return;
    }
    resuming_ = true;
    const std::size_t n = wake_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // By index and re-read: a step that starts routines may grow the list.
        if (isDue(wake_[i])) {
            detail::RoutineState& s = slots_[wake_[i].slot];
            if (!s.running) runSteps(s);
        }
        keep(i, kept);
    }
    // Routines started during the pass keep their place after the ones that were there before.
    for (std::size_t i = n; i < wake_.size(); ++i)
        keep(i, kept);
    wake_.resize(kept);
    resuming_ = false;
}

void RoutineScheduler::keep(std::size_t from, std::size_t& kept) {
    // A reference, not a copy: a wide load right after arm's narrow stores would stall on forwarding.
    const WakeEntry& e = wake_[from];
    if (e.wait == detail::RoutineWait::Finished) {
        free_.push_back(e.slot);
        return;
    }
    if (from != kept) {
        wake_[kept] = e;
        slots_[e.slot].entry = static_cast<std::uint32_t>(kept);
    }
    ++kept;
}

} // namespace gw
