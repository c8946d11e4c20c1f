/*
 * Turns speed and time into a distance budget and spends it along the waypoints, carrying what is
 * left past each one reached, so the pace does not depend on where frames fall. Setting a new path
 * resets progress but keeps speed, looping and the stopped state. Position and facing are written
 * once, after the whole budget is handled.
 */
#include "platform/kits/pathmover/PathMover.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace gw {

void PathMover::setWaypoints(const std::vector<Object*>& waypoints) {
    path_.clear();
    for (Object* o : waypoints) {
        if (!o) {
            Log::error("PathMover '" + name() + "': an empty waypoint was left out");
            continue;
        }
        path_.push_back({Handle<Object>(*o), o->transform().position()});
    }
    restart();
}

void PathMover::setPoints(const std::vector<Vec3>& points) {
    path_.clear();
    for (Vec3 p : points)
        path_.push_back({{}, p});
    restart();
}

void PathMover::restart() {
    target_ = 0;
    lastReached_ = -1;
    finished_ = false;
    warnedMissing_ = false;
}

void PathMover::setSpeed(float metresPerSecond) {
    // Written as a negated comparison so that NaN is refused too; isfinite catches infinity.
    if (!(metresPerSecond >= 0) || !std::isfinite(metresPerSecond)) {
        Log::error("PathMover '" + name() + "': speed " + std::to_string(metresPerSecond) +
                   " refused (0 or more)");
        return;
    }
    speed_ = metresPerSecond;
}

// Handle index 0 marks a fixed point. A followed object that is gone gives false; its stored
// position is not used instead.
bool PathMover::positionOf(const Waypoint& w, Vec3& out) const {
    if (w.object.id().index == 0) {
        out = w.point;
        return true;
    }
    const Object* o = w.object.get();
    if (!o || o->isDestroyed()) return false;
    out = o->transform().position();
    return true;
}

// Also called for waypoints that are gone, so a path that does not loop can finish without
// lastReached_ naming its last waypoint.
void PathMover::passWaypoint() {
    if (target_ + 1 < waypointCount()) {
        ++target_;
    } else if (loops_) {
        target_ = 0;
    } else {
        finished_ = true;
    }
}

void PathMover::update() { advance(engine().time().deltaTime); }

void PathMover::advance(float seconds) {
    if (stopped_ || finished_ || path_.empty() || speed_ <= 0 || !(seconds > 0)) return;
    Transform& t = transform();
    Vec3 position = t.position();
    Vec3 travel{};
    float budget = speed_ * seconds;
    // Bounded, so a path whose waypoints all coincide (or are all gone) cannot spin.
    for (int steps = 2 * waypointCount() + 1; budget > 0 && !finished_ && steps > 0; --steps) {
        const int index = target_;
        Vec3 target;
        if (!positionOf(path_[static_cast<std::size_t>(index)], target)) {
            // One warning per path, however many waypoints are gone.
            if (!warnedMissing_) {
                Log::warning("PathMover '" + name() + "': waypoint " + std::to_string(index) +
                             " is gone; skipped");
                warnedMissing_ = true;
            }
            passWaypoint();
            continue;
        }
        const Vec3 toTarget = target - position;
        const float distance = toTarget.length();
        // At speed 2 for 0.5 s the budget is 1 m: a waypoint 0.4 m away is reached, and 0.6 m goes
        // towards the next.
        if (distance > budget) {
            position += toTarget * (budget / distance);
            travel = toTarget;
            break;
        }
        position = target;
        budget -= distance;
        // A waypoint already underfoot gives no direction, so the earlier one is kept.
        if (distance > 0) travel = toTarget;
        lastReached_ = index;
        passWaypoint();
    }
    t.setPosition(position);
    // Height is dropped to stay upright; purely vertical travel leaves the rotation alone.
    const Vec3 ground{travel.x, 0, travel.z};
    if (facesTravel_ && ground.sqrLength() > 1e-10f) t.setRotation(Quat::lookRotation(ground));
}

} // namespace gw
