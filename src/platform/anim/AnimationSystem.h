#pragma once
// Advances every enabled animation controller by the frame's game time, after the per-frame calls and
// routines (so parameters set this frame take effect this frame) and before the late calls.
#include <vector>

#include "platform/core/EngineSystem.h"

namespace gw {

class AnimationController;

class AnimationSystem : public EngineSystem {
  public:
    void afterUpdate(float dt) override;

    // Controllers join when enabled and leave when disabled or destroyed (AnimationController does it).
    void add(AnimationController& controller);
    void remove(AnimationController& controller);
    std::size_t controllerCount() const;

  private:
    std::vector<AnimationController*> controllers_; // null where one left during a walk
    bool walking_ = false;
    bool holes_ = false;
};

} // namespace gw
