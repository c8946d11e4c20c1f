#pragma once
// The player mover: puts the player somewhere at once (spawn points, cut scenes), stopping the body and
// telling the camera, which then follows without lag for a moment.
#include "platform/core/Behaviour.h"

namespace gw {

class PlayerMover : public Behaviour {
  public:
    const char* typeName() const override { return "PlayerMover"; }
    void moveTo(Vec3 position);
};

} // namespace gw
