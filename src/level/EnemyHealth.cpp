/*
 * Fills the bar to ch / mh: 25 of 100 gives 0.25.
 */
#include "level/EnemyHealth.h"

#include "platform/ui/Image.h"

void EnemyHealth::showCurrentHealth(float ch, float mh) {
    gw::require(object().getComponent<gw::Image>()).setFillAmount(ch / mh);
}
