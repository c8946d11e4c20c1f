#pragma once
// Marks one shot of a cut scene: while its object is active the shot's camera holds the view (its
// fade included), and the cut-scene hold keeps the player and the playing HUD out of it.
#include "platform/core/Behaviour.h"

class CutSceneShot : public gw::Behaviour {
  public:
    const char* typeName() const override { return "CutSceneShot"; }
};
