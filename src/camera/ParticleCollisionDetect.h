#pragma once
// Logs the name of every object its particles hit.
#include "platform/core/Behaviour.h"
#include "platform/render/ParticleSystem.h"

class ParticleCollisionDetect : public gw::Behaviour, public gw::ParticleCollisionReceiver {
  public:
    const char* typeName() const override { return "ParticleCollisionDetect"; }
    void onParticleCollision(gw::Object& other) override;
};
