/*
 * Moves `counter` through the item list without wrapping round, refreshing the picture, the unlock
 * text and the confirm button. SelectedItem applies the shared weapon rule to the current index
 * after each press. Confirming stores that index and opens the level menu.
 */
#include "frontend/itemSelection.h"

#include <string>

#include "frontend/MenuSound.h"
#include "frontend/WeaponUnlock.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

itemSelection::itemSelection() {
    exposeCall("rightSelection", &itemSelection::rightSelection);
    exposeCall("leftSelection", &itemSelection::leftSelection);
    exposeCall("SelectedItem", &itemSelection::SelectedItem);
    exposeCall("goToLevelMenu", &itemSelection::goToLevelMenu);
}

void itemSelection::rightSelection() {
    if (counter < lastIndex()) {
        ++counter;
        gw::Log::info("counter" + std::to_string(counter));
        showPicture();
        if (!isLeftAvailble) leftButton->setActive(true);
    }
    gw::Log::info("counter" + std::to_string(counter));
    gw::Log::info("itemList Count" + std::to_string(itemList.size()));
    // Also runs when the counter could not move, so the text and the button always match the
    // current item.
    SelectedItem();
    // With four items the last index is 3, so the press that goes from 2 to 3 hides the right
    // arrow.
    if (counter == lastIndex()) rightButton->setActive(false);
}

void itemSelection::leftSelection() {
    if (counter > 0) {
        --counter;
        showPicture();
        gw::Log::info("counter" + std::to_string(counter));
        rightButton->setActive(true);
    }
    SelectedItem();
    if (counter == 0) {
        leftButton->setActive(false);
        rightButton->setActive(true);
    }
}

void itemSelection::SelectedItem() {
    const WeaponLock lock = weaponLock(counter);
    // An available weapon has an empty message, which clears the text left by a locked one.
    showText(lock.message);
    setSelectable(*selectButton, lock.available);
}

void itemSelection::showText(std::string_view text) { unlockText->setText(std::string(text)); }

void itemSelection::goToLevelMenu() {
    storeGun(counter);
    gw::setPanelShown(*levelMenu, true);
    playClick();
}

void itemSelection::showPicture() {
    // The check also covers an empty list, where lastIndex is -1 and no counter passes.
    if (counter >= 0 && counter <= lastIndex())
        selectionImg->setSprite(itemList[static_cast<std::size_t>(counter)]);
}
