/*
 * Sets the bar's fill by division, so mh must not be zero.
 */
#include "level/PlayerHealth.h"

#include "platform/ui/Image.h"

void PlayerHealth::showCurrentHealth(float ch, float mh) {
    gw::require(object().getComponent<gw::Image>()).setFillAmount(ch / mh);
}
