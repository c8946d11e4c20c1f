/*
 * Links one object's state machine to the AnimationSystem and to the object's behaviours. Enabling
 * registers it with the system and disabling removes it; each advance moves the machine, and the
 * events that come due go through dispatch to the object as messages.
 */
#include "platform/anim/AnimationController.h"

#include <string>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

AnimationController::AnimationController() : onEvent_([this](const std::string& m) { dispatch(m); }) {}

// Delegates to the default constructor so that onEvent_ is bound here too; without it fireEvents
// would return early.
AnimationController::AnimationController(std::shared_ptr<const AnimationGraph> graph)
    : AnimationController() {
    machine_.setGraph(std::move(graph));
}

void AnimationController::onEnable() { engine().system<AnimationSystem>().add(*this); }

void AnimationController::onDisable() { engine().system<AnimationSystem>().remove(*this); }

void AnimationController::advance(float dt) { machine_.advance(dt, onEvent_); }

void AnimationController::dispatch(const std::string& method) {
    // An earlier event of this step may have disabled the controller or deactivated the object.
    if (!isActiveAndEnabled()) return;
    if (!object().sendMessage(method))
        Log::error("Animation event '" + method + "' on '" + object().name() + "' (state '" +
                   std::string(currentStateName()) + "') has no receiver");
}

} // namespace gw
