#pragma once
// The back/escape key pauses and resumes the game with its own menu, beside the HUD's pause button.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class PauseUnPause : public gw::Behaviour {
  public:
    bool pause = false;
    gw::Handle<gw::Object> pauseMenu;

    PauseUnPause();
    const char* typeName() const override { return "PauseUnPause"; }

    void OnPause();

  protected:
    void start() override;
    void update() override;
};
