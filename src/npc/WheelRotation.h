#pragma once
// Spins one wheel of a traffic car while the car drives; the car disables it while halted. On a car the
// crowd moves at its low rate (far off and out of sight) the wheel spins when the car moves, by the time
// since it last spun. The spin is for the eye only: a run that draws nothing (headless) leaves it out.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class NavAgent;
class RenderSystem;
} // namespace gw

class WheelRotation : public gw::Behaviour {
  public:
    const char* typeName() const override { return "WheelRotation"; }

  protected:
    void start() override;
    void onEnable() override { unspun_ = 0; }
    void update() override;

  private:
    gw::Handle<gw::NavAgent> car_; // the agent of the car it is on, if any
    const gw::RenderSystem* render_ = nullptr;
    float unspun_ = 0; // seconds since it last spun
};
