#pragma once
// A marker on level 2's objects; it has no fields and does nothing.
#include "platform/core/Behaviour.h"

class Level2 : public gw::Behaviour {
  public:
    const char* typeName() const override { return "Level2"; }
};
