#pragma once
// Clock hands following the device's local time: sweeping when analog, jumping otherwise.
#include "platform/core/AppServices.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class ClockAnimator : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> hours;
    gw::Handle<gw::Object> minutes;
    gw::Handle<gw::Object> seconds;
    bool analog = false;

    const char* typeName() const override { return "ClockAnimator"; }
    void update() override;

  private:
    // What the hands show: they are turned only when it changes (once a second).
    gw::LocalDateTime shown_{.hour = -1};
    bool shownAnalog_ = false;
};
