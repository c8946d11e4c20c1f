#pragma once
// Moves its object along waypoints at a steady speed, in game time, every frame: to the first
// waypoint from wherever it stands, then on through the list, once or looping back to the first.
// Waypoints are objects (their current positions are followed) or fixed points. It faces its
// direction of travel on the ground plane, staying upright. stop() holds it where it is;
// resume() carries on towards the same waypoint.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"

namespace gw {

class PathMover : public Behaviour {
  public:
    const char* typeName() const override { return "PathMover"; }

    // Replacing the path starts it over at its first waypoint.
    void setWaypoints(const std::vector<Object*>& waypoints);
    void setPoints(const std::vector<Vec3>& points);
    int waypointCount() const { return static_cast<int>(path_.size()); }

    float speed() const { return speed_; }
    void setSpeed(float metresPerSecond); ///< [Limit: >= 0] other values are refused with an error line
    bool loops() const { return loops_; }
    void setLoops(bool loops) { loops_ = loops; }
    bool facesTravel() const { return facesTravel_; }
    void setFacesTravel(bool faces) { facesTravel_ = faces; }

    void stop() { stopped_ = true; }
    void resume() { stopped_ = false; }
    bool isStopped() const { return stopped_; }
    // A path that does not loop has reached its last waypoint.
    bool isFinished() const { return finished_; }
    int targetIndex() const { return target_; }
    int lastReached() const { return lastReached_; } ///< -1 before the first waypoint is reached

    // Moves by `seconds` of travel; update() calls it with the frame's game time.
    void advance(float seconds);
    void update() override;

  private:
    struct Waypoint {
        Handle<Object> object; ///< followed when set
        Vec3 point;
    };
    // False when the waypoint's object is gone.
    bool positionOf(const Waypoint& w, Vec3& out) const;
    void passWaypoint();
    void restart();

    std::vector<Waypoint> path_;
    float speed_ = 2;
    bool loops_ = true;
    bool facesTravel_ = true;
    bool stopped_ = false;
    bool finished_ = false;
    bool warnedMissing_ = false;
    int target_ = 0;
    int lastReached_ = -1;
};

} // namespace gw
