#pragma once
// A standalone countdown: the gameplay manager's clock step on its own minutes and seconds, always
// running. At 0:0 it fails the level once, then keeps ticking into negative seconds.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/ui/Text.h"

class Timer : public gw::Behaviour {
  public:
    float minutes = 0;
    float seconds = 0;
    gw::Handle<gw::Text> timerTxt;

    Timer();
    const char* typeName() const override { return "Timer"; }

    void timerFunction();

  protected:
    void start() override;
};
