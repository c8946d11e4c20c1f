#pragma once
// A pointer arrow that drops into place: it sinks along its own down direction during its first second
// of running, then stays put for good.
#include "platform/core/Behaviour.h"

class ArrowPointing : public gw::Behaviour {
  public:
    bool flag = true;
    float pt = 0; ///< game seconds run so far

    const char* typeName() const override { return "ArrowPointing"; }

  protected:
    void update() override;
};
