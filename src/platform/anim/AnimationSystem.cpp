/*
 * Holds plain pointers to controllers and advances each in turn from afterUpdate. While that loop
 * runs, walking_ makes remove blank an entry instead of erasing it, so the indices stay put.
 * holes_ then asks for the blanks to be swept out after the loop.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"

namespace gw {

void AnimationSystem::add(AnimationController& controller) {
    if (std::find(controllers_.begin(), controllers_.end(), &controller) == controllers_.end())
        controllers_.push_back(&controller);
}

void AnimationSystem::remove(AnimationController& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), &controller);
    if (it == controllers_.end()) return;
    if (walking_) {
        *it = nullptr; // events may disable controllers mid-walk; compact afterwards
        holes_ = true;
    } else {
        controllers_.erase(it);
    }
}

std::size_t AnimationSystem::controllerCount() const {
    return std::size_t(std::count_if(controllers_.begin(), controllers_.end(), [](auto* c) { return c; }));
}

void AnimationSystem::afterUpdate(float dt) {
    walking_ = true;
    // Controllers enabled by an event this step start with the next one.
    const std::size_t n = controllers_.size();
    // Goes by index because an add during the walk may grow the vector and move its storage.
    for (std::size_t i = 0; i < n; ++i)
        if (AnimationController* c = controllers_[i]) c->advance(dt);
    walking_ = false;
    if (holes_) {
        std::erase(controllers_, nullptr);
        holes_ = false;
    }
}

} // namespace gw
