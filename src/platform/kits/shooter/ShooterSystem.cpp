/*
 * Samples the registered player inputs ahead of the frame's updates, giving a held one the
 * nothing-pressed state in place of real input.
 */
#include "platform/kits/shooter/ShooterSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerInput.h"

namespace gw {

void ShooterSystem::beforeUpdate(float) {
    const Input& input = Engine::current().input();
    for (PlayerInput* p : inputs_)
        p->sample(p->held ? PlayerInput::nothingPressed() : input);
}

// Adding twice keeps one entry, so an input is sampled once a frame.
void ShooterSystem::add(PlayerInput& input) {
    if (std::find(inputs_.begin(), inputs_.end(), &input) == inputs_.end()) inputs_.push_back(&input);
}

void ShooterSystem::remove(PlayerInput& input) { std::erase(inputs_, &input); }

} // namespace gw
