#pragma once
// Turns the scene's sky about the vertical axis with game time.
#include "platform/core/Behaviour.h"

class SkyRotation : public gw::Behaviour {
  public:
    float rotationSpeed = 0.5f; ///< degrees per second of game time

    const char* typeName() const override { return "SkyRotation"; }
    void update() override;
};
