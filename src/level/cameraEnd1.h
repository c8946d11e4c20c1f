#pragma once
// The end of level 1's meeting cut scene: its animation calls tutorialShow, which hands the level back
// with the witness to kill and the tutorial message.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class cameraEnd1 : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> cutScene;
    gw::Handle<gw::Object> jasoos;     ///< the witness who must be killed
    gw::Handle<gw::Object> playerStop; ///< switched off when the cut scene ends

    cameraEnd1();
    const char* typeName() const override { return "cameraEnd1"; }

    void tutorialShow();
};
