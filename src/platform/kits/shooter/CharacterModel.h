#pragma once
// The player's body as seen in third person: its model object is shown only while the camera is in the
// third-person view. It introduces itself to the camera when it starts.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class CharacterModel : public Behaviour {
  public:
    const char* typeName() const override { return "CharacterModel"; }

    Handle<Object> model;                 ///< the visible body (a child object)
    Handle<Object> cameraObj;             ///< the main camera; the player's camera when unset
    bool constantLooking = false;         ///< keeps the third-person camera in aim mode
    float thirdPersonSwitchTime = -10.0f; ///< stamped by the camera when it returns to first person

  protected:
    void start() override;
    void lateUpdate() override;
};

} // namespace gw
