#pragma once
// The camera-animation component on the pivot: the walking bob as position (x sideways, y up, metres)
// and angle (x yaw, y pitch, z roll, degrees per frame factor) values that the camera scales by the
// aiming component's bob amounts. One bob cycle per two steps; still while standing or airborne.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class PlayerWalker;

class CameraAnimation : public Behaviour {
  public:
    const char* typeName() const override { return "CameraAnimation"; }

    Handle<PlayerWalker> walker; ///< found in the scene when unset
    float stepLength = 0.75f;    ///< metres per step
    float sideBob = 0.03f;       ///< amplitudes at walking speed
    float heightBob = 0.05f;
    float angleBob = 0.02f;
    float settleSpeed = 6.0f; ///< 1/s, how fast the values return to 0 when the bob stops

    float camPosAnimX = 0, camPosAnimY = 0;
    float camAngleAnimX = 0, camAngleAnimY = 0, camAngleAnimZ = 0;

  protected:
    void start() override;
    void update() override;

  private:
    float phase_ = 0; // radians
};

} // namespace gw
