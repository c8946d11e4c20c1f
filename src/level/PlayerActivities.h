#pragma once
// The player's close-range reaction: an enemy entering the object's sphere trigger is struck down with
// the big-blow death after the gameplay manager's attack delay. The trigger switches itself off for
// the reaction; something else (the scene) arms it again.
#include <memory>

#include "platform/anim/AnimationGraph.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace gw {
class AnimationController;
class Collider;
} // namespace gw

class PlayerActivities : public gw::Behaviour {
  public:
    std::shared_ptr<const gw::AnimationGraph> rtac; ///< the object's animation graph, cached on the first run

    const char* typeName() const override { return "PlayerActivities"; }

    gw::Routine humanReaction(gw::Handle<gw::AnimationController> enemy);

  protected:
    void start() override;
    void onTriggerEnter(gw::Collider& other) override;
};
