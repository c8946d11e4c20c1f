/*
 * Shows one model at a time and spins it every frame. Right and Left swap the active model,
 * refresh the lock state through SelectedItem and hide the arrow at the end they reach. Confirming
 * stores the index and replaces this object with the level menu.
 */
#include "frontend/modelItemSelec.h"

#include <string>

#include "frontend/MenuSound.h"
#include "frontend/WeaponUnlock.h"
#include "platform/core/Log.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

modelItemSelec::modelItemSelec() {
    exposeCall("Right", &modelItemSelec::Right);
    exposeCall("Left", &modelItemSelec::Left);
    exposeCall("SelectedItem", &modelItemSelec::SelectedItem);
    exposeCall("goToLevelMenu", &modelItemSelec::goToLevelMenu);
}

// The range check comes first, so no model is fetched for a counter outside the list.
void modelItemSelec::update() {
    // A turn per frame, not per second: the models spin faster on faster screens, as they always did.
    if (counter >= 0 && counter <= lastIndex()) currentModel().transform().rotate({0, 1, 0});
}

void modelItemSelec::Right() {
    if (counter < lastIndex()) {
        // currentModel follows the counter, so the old model must be switched off before the
        // counter changes and the new one switched on after.
        currentModel().setActive(false);
        ++counter;
        currentModel().setActive(true);
        leftButton->setActive(true);
    }
    SelectedItem();
    if (counter == lastIndex()) rightButton->setActive(false);
}

void modelItemSelec::Left() {
    if (counter > 0) {
        currentModel().setActive(false);
        --counter;
        currentModel().setActive(true);
        rightButton->setActive(true);
    }
    SelectedItem();
    // Going from 1 to 0 hides the left arrow, as there is nothing before the first model.
    if (counter == 0) {
        leftButton->setActive(false);
        rightButton->setActive(true);
    }
}

void modelItemSelec::SelectedItem() {
    const WeaponLock lock = weaponLock(counter);
    showText(lock.message);
    setSelectable(*selectButton, lock.available);
    if (counter == 1 && lock.available) gw::Log::info("called selected11");
}

void modelItemSelec::showText(std::string_view text) { unlockText->setText(std::string(text)); }

void modelItemSelec::goToLevelMenu() {
    storeGun(counter);
    gw::setPanelShown(*levelMenu, true);
    gw::setPanelShown(object(), false);
    // The click is skipped once the sound service has ended.
    if (soundServiceAvailable()) playClick();
}
