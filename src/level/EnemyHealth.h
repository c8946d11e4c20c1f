#pragma once
// An enemy's health bar: the image on the same object filled to the share of health left.
#include "platform/core/Behaviour.h"

class EnemyHealth : public gw::Behaviour {
  public:
    const char* typeName() const override { return "EnemyHealth"; }

    void showCurrentHealth(float ch, float mh);
};
