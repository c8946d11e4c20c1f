#pragma once
// The shooter kit's hook into the frame: samples every enabled player input before the per-frame calls.
#include <vector>

#include "platform/core/EngineSystem.h"

namespace gw {

class PlayerInput;

class ShooterSystem : public EngineSystem {
  public:
    void beforeUpdate(float dt) override;
    void add(PlayerInput& input);
    void remove(PlayerInput& input);

  private:
    std::vector<PlayerInput*> inputs_; // enabled inputs; each leaves in its onDisable
};

} // namespace gw
