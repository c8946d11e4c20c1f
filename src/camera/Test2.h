#pragma once
// A button's click handler for checking that clicks arrive.
#include "platform/core/Behaviour.h"

class Test2 : public gw::Behaviour {
  public:
    Test2();
    const char* typeName() const override { return "Test2"; }
    void OnClick();
};
