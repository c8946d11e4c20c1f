#pragma once
// The player's health bar: the image on the same object filled to the share of health left.
#include "platform/core/Behaviour.h"

class PlayerHealth : public gw::Behaviour {
  public:
    const char* typeName() const override { return "PlayerHealth"; }

    void showCurrentHealth(float ch, float mh);
};
