#pragma once
// The trigger zone of level 1's meeting place: the player walking in starts the meeting cut scene. The
// zone stays armed, so every entry starts it again.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class level1PlayerDetection : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> cutScene;
    gw::Handle<gw::Object> cutScenePos;   ///< where the player stands during the cut scene
    gw::Handle<gw::Object> compCharacter; ///< the companion the player meets

    level1PlayerDetection();
    const char* typeName() const override { return "level1PlayerDetection"; }

    void cutScenee();

  protected:
    void onTriggerEnter(gw::Collider& other) override;
};
