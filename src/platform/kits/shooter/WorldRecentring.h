#pragma once
// Keeps coordinates small on very large maps: once the player is farther than `threshold` from the
// origin (horizontally), every root object of the scene moves back by the player's offset, so the
// player stands near the origin again; static colliders are re-placed. Navigation meshes are not moved:
// use it only in scenes without one. The camera reads recenterTime to snap its follow for a moment.
#include <vector>

#include "platform/core/Behaviour.h"

namespace gw {

class WorldRecentring : public Behaviour {
  public:
    const char* typeName() const override { return "WorldRecentring"; }

    float threshold = 1000.0f;   ///< metres
    float recenterTime = -10.0f; ///< game time of the last recentring

  protected:
    void lateUpdate() override;

  private:
    std::vector<Object*> roots_;
};

} // namespace gw
