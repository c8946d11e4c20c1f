/*
 * Looks the gun up again on every enable, and clears the shared handle only while it still points
 * here.
 */
#include "level/civilianHitScript.h"

#include "platform/core/Engine.h"

void civilianHitScript::onEnable() {
    wepBehav = gw::require(engine().findWithTag("gun")).getComponent<gw::Weapon>();
}

void civilianHitScript::start() { instance = this; }

void civilianHitScript::onDestroy() {
    if (instance == this) instance.reset();
}
