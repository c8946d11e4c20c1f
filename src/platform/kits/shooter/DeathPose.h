#pragma once
// How a dead NPC's body lies until its removal: its model (the child "Model") tips over backwards onto
// the ground in a fraction of a second and stays there. NpcDamage adds it on death. The whole pose lives
// here, so a death clip can take its place without touching the damage code.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class DeathPose : public Behaviour {
  public:
    static constexpr float kFallSeconds = 0.35f;
    static constexpr float kLyingLift = 0.3f; ///< the lying body's centre above the ground, metres

    const char* typeName() const override { return "DeathPose"; }
    // 0 as it dies, 1 once lying.
    float progress() const { return elapsed_ / kFallSeconds; }

  protected:
    void start() override;
    void update() override;

  private:
    void pose(float t);
    Handle<Object> model_;
    float elapsed_ = 0;
};

} // namespace gw
