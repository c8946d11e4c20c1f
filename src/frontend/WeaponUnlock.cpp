/*
 * Gives the weapon selectors their shared steps: weaponLock checks the stored progress,
 * setSelectable applies the answer to a button, and storeGun records the choice.
 */
#include "frontend/WeaponUnlock.h"

#include "common/ProgressKeys.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Button.h"

WeaponLock weaponLock(std::int32_t index) {
    struct Rule {
        std::int32_t levelsNeeded;
        std::string_view message;
    };
    static constexpr Rule kRules[] = {{3, "Will Be Available At Level 3"},
                                      {5, "Will Be Available At Level 5"},
                                      {7, "Will Be Available At Level 7"}};
    // Returns the default, available, and keeps `index - 1` within 0..2 for the table.
    if (index < 1 || index > 3) return {};
    const Rule& rule = kRules[index - 1];
    // With 4 stored, weapon 1 is available (4 >= 3) but weapon 2 is not (4 < 5).
    if (gw::settings().getInt(kTotalLevels, kTotalLevelsDefault) >= rule.levelsNeeded) return {};
    return {false, rule.message};
}

void setSelectable(gw::Object& selectButton, bool selectable) {
    gw::require(selectButton.getComponent<gw::Button>()).setInteractable(selectable);
}

void storeGun(std::int32_t index) {
    if (index >= 0 && index <= 3) gw::settings().setInt(kGun, index);
}
