#pragma once
// The unlock rule both weapon selectors apply: weapons 1, 2 and 3 need levels 3, 5 and 7 reached
// (stored "totallevels"); every other index is always available.
#include <cstdint>
#include <string_view>

namespace gw {
class Object;
}

struct WeaponLock {
    bool available = true;
    std::string_view message; // empty when available
};

// The rule for `index` against the stored progress.
WeaponLock weaponLock(std::int32_t index);
// Makes the button on `selectButton` pressable or not.
void setSelectable(gw::Object& selectButton, bool selectable);
// Stores `index` under "Gun" when it is one of the four weapons (0..3); other indices store nothing.
void storeGun(std::int32_t index);
