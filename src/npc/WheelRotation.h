#pragma once
// Spins one wheel of a traffic car while the car drives; the car disables it while halted.
#include "platform/core/Behaviour.h"

class WheelRotation : public gw::Behaviour {
  public:
    const char* typeName() const override { return "WheelRotation"; }
    void update() override;
};
