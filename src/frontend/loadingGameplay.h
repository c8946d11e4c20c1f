#pragma once
// Loads the main menu in the background when it first runs.
#include "platform/core/Behaviour.h"

class loadingGameplay : public gw::Behaviour {
  public:
    const char* typeName() const override { return "loadingGameplay"; }

  protected:
    void start() override;
};
