#include "platform/core/Routine.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace gw {
namespace {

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
    ++liveCount_;
    active_.push_back(index);

    const RoutineId id{index, s.generation};
    runSteps(s);
    return id;
}

void RoutineScheduler::runSteps(detail::RoutineState& s) {
    s.running = true;
    do {
        s.wait = detail::RoutineWait::Step;
        s.innermost.resume();
    } while (s.wait == detail::RoutineWait::Step && !s.stopRequested);
    s.running = false;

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
    s.frame = clock_.frame;
    if (s.wait == detail::RoutineWait::NextFrame) return;
    float seconds = s.seconds;
    if (std::isnan(seconds)) {
        Log::error(routineLabel(s) + " asked to wait NaN seconds; it waits one frame");
        seconds = 0;
    }
    if (seconds < 0) seconds = 0;
    // The float the game wrote stands for any value within its precision: 0.1f is a little above 0.1, and
    // six frames of 1/60 s must still reach it.
    const double span = static_cast<double>(seconds) * (1.0 - FLT_EPSILON);
    s.target = (s.wait == detail::RoutineWait::GameSeconds ? clock_.gameTime : clock_.realTime) + span;
}

bool RoutineScheduler::isDue(const detail::RoutineState& s) const {
    if (s.frame >= clock_.frame) return false;
    switch (s.wait) {
    case detail::RoutineWait::GameSeconds:
        return clock_.gameTime >= s.target;
    case detail::RoutineWait::RealSeconds:
        return clock_.realTime >= s.target;
    case detail::RoutineWait::NextFrame:
        return true;
    default:
        return false;
    }
}

void RoutineScheduler::end(detail::RoutineState& s) {
    // Marked ended before the frames go, so a destructor that stops this routine again does nothing.
    s.live = false;
    s.running = false;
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
    const std::size_t n = active_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t index = active_[i];
        detail::RoutineState& s = slots_[index];
        if (s.live && !s.running && isDue(s)) runSteps(s);
        if (s.live)
            active_[kept++] = index;
        else
            free_.push_back(index);
    }
    // Routines started during the pass keep their place after the ones that were there before.
    for (std::size_t i = n; i < active_.size(); ++i) {
        const std::uint32_t index = active_[i];
        if (slots_[index].live)
            active_[kept++] = index;
        else
            free_.push_back(index);
    }
    active_.resize(kept);
    resuming_ = false;
}

} // namespace gw
