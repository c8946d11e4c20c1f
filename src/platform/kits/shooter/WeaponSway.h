#pragma once
// Weapon sway on the weapon holder: the weapon lags behind turning by a small sideways and vertical
// offset that the aiming component adds when it places the holder. Off in third person (the camera
// disables it and zeroes the offsets on the way back).
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class PlayerLook;

class WeaponSway : public Behaviour {
  public:
    const char* typeName() const override { return "WeaponSway"; }

    Handle<PlayerLook> look;   ///< found in the scene when unset
    float swayAmount = 0.002f; ///< metres per degree turned this frame
    float maxSway = 0.04f;     ///< metres
    float swaySpeed = 8.0f;    ///< 1/s
    float localSide = 0;       ///< offset now, right +
    float localRaise = 0;      ///< offset now, up +

  protected:
    void start() override;
    void update() override;
};

} // namespace gw
