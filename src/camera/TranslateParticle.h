#pragma once
// Homes the object's heading onto a target at 10 radians per second.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class TranslateParticle : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> target;

    const char* typeName() const override { return "TranslateParticle"; }
    void update() override;
};
