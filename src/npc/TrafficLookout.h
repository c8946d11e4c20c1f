#pragma once
// A traffic car's eyes on the road ahead (along the line to its next waypoint): it slows for a person
// in its path, or beside the path and walking into it, early enough to stop short of them at its agent's
// acceleration, and drives on at its own speed when the way is clear. People are whatever stands on the
// player's and the NPCs' layers (civilians too, whom the car's trigger volume does not stop for); how fast
// they walk is read from how far they moved since it last looked (the last frame, or its last turn at the
// crowd's low rate). A car tagged "enemycar" stops for nobody
// and is left alone.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"

namespace gw {
class Collider;
class NavAgent;
} // namespace gw

class TrafficLookout : public gw::Behaviour {
  public:
    // --- Set by the scene: the car's body, as seen from above ---
    float halfWidth = 0.95f;    ///< metres from the centre line to a flank  [Limit: > 0]
    float halfLength = 2.2f;    ///< metres from the centre to the bumper  [Limit: > 0]
    float lookAhead = 14;       ///< metres ahead of the centre it watches  [Limit: > halfLength]
    float clearance = 1.2f;     ///< metres it stops short of a person; also the margin beside the path
    float stepInSeconds = 1.5f; ///< a person reaching the path within this counts as in it

    const char* typeName() const override { return "TrafficLookout"; }

    // The speed allowed this frame (the agent's own speed while the way is clear), for the inspector.
    float allowedSpeed() const { return allowed_; }
    // Whether a person in or stepping into the path holds it below its own speed.
    bool slowedForSomeone() const { return slowed_; }

  protected:
    void start() override;
    void update() override;

  private:
    struct Seen {
        gw::Handle<const gw::Object> who;
        gw::Vec3 at;
    };
    gw::Vec3 lastPositionOf(const gw::Object& who, gw::Vec3 now) const;

    gw::Handle<gw::NavAgent> agent_;
    float cruise_ = 0; // the agent's speed before any slowing
    float allowed_ = 0;
    bool slowed_ = false;
    float sinceLook_ = 0; // seconds since it last looked
    std::vector<gw::Collider*> near_;
    std::vector<Seen> seen_, seenNow_; // people near last frame and this frame
};
