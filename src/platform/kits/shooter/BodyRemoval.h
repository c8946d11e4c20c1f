#pragma once
// A dead NPC's body: switched on by the damage component when the NPC dies (it starts switched off).
// On its first run it hands the body to the registry's bodyRemovedHook (the level flow counts enemy
// deaths there) and, with a lifetime above 0, removes the body that many seconds later.
#include "platform/core/Behaviour.h"

namespace gw {

class BodyRemoval : public Behaviour {
  public:
    BodyRemoval() { setEnabled(false); }
    const char* typeName() const override { return "BodyRemoval"; }

    float bodyLifetime = 30.0f; ///< game seconds the body stays; <= 0 keeps it
    bool handled = false;       ///< the hook has seen this body

  protected:
    void start() override;
};

} // namespace gw
