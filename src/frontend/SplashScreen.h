#pragma once
// The splash: shows for 2.5 s of real time (a paused game does not hold it), then the main menu.
#include "platform/core/Behaviour.h"

class SplashScreen : public gw::Behaviour {
  public:
    const char* typeName() const override { return "SplashScreen"; }

  protected:
    void start() override;

  private:
    gw::Routine splash();
};
