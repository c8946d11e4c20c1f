#pragma once
// Keeps a reference to the gun (the shooter kit weapon on the object tagged "gun") and publishes itself
// in `instance`; nothing reads either.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/Weapon.h"

class civilianHitScript : public gw::Behaviour {
  public:
    inline static gw::Handle<civilianHitScript> instance;

    gw::Handle<gw::Weapon> wepBehav;
    bool amCivilion = false;

    const char* typeName() const override { return "civilianHitScript"; }

  protected:
    void onEnable() override;
    void start() override;
    void onDestroy() override;
};
