#pragma once
// What each level is, in one table: the objective typed when it starts, the clock it starts from, the
// kills that win it, the weapons the player holds and the scenery it hides. Where it is played, its spawn
// point and the people, routes and cut scenes of its content, the city builds from the same level
// number (scenes/CityLevels.cpp: one row a level, its spawn point and its content builder).
#include <array>
#include <cstdint>

#include "common/GameNumbers.h"

// The weapons a level starts with. Slots 0..3 are the selection list's weapons, 4 the sniper rifle.
enum class LevelLoadout {
    ChosenGun,      ///< the weapon chosen on the selection screen alone
    Sniper,         ///< the sniper rifle first, the first weapon beside it
    ChosenAndSlots, ///< slots 0..ownedSlots-1, the chosen one drawn first
};

struct LevelDefinition {
    const char* objective;
    float clockMinutes, clockSeconds;
    std::int32_t enemyLimit; ///< the kills that win it
    LevelLoadout loadout;
    int ownedSlots; ///< ChosenAndSlots: how many of the selection list's weapons are held
    // Scenery pieces that do not belong to the level.
    bool hideLimitShow, hideBankBuilding, hideUperHall, hideLowerHall;
};

inline constexpr int kSniperSlot = 4;

inline constexpr std::array<LevelDefinition, kLevelCount> kLevelTable = {{
    {"Follow the Map and Meet the Companion to make a Plan for Robbery.", 2, 2, 1, LevelLoadout::ChosenGun, 0,
     true, true, false, false},
    {"Use Your Sniper Weapon to kill all the Roof Guards.", 2, 2, 3, LevelLoadout::Sniper, 0, false, false,
     true, true},
    {"Kill the surrounding Guards you can Use your companion.", 2, 2, 4, LevelLoadout::ChosenAndSlots, 2,
     false, false, true, true},
    {"There is No Limit For You, Enter In The Bank and take Control.", 2, 2, 4, LevelLoadout::ChosenAndSlots,
     2, false, false, true, false},
    {"Kill five enemies and show them your power.", 1, 30, 5, LevelLoadout::ChosenAndSlots, 3, false, false,
     false, false},
    {"Protect castle, kill five enemies patrolling on castle walls and ensure safety of castle.", 2, 20, 4,
     LevelLoadout::ChosenAndSlots, 3, false, false, false, false},
    {"Kill guards and their boss to enter royal castle gate.", 3, 30, 6, LevelLoadout::ChosenAndSlots, 4,
     false, true, false, false},
    {"Your Money Is In the House and some Gangsters Surrounded You. Kill them and Save Your Money.", 2, 30, 6,
     LevelLoadout::ChosenAndSlots, 4, false, true, false, false},
    {"Kill all enemies at different locations of castle.", 2, 1, 6, LevelLoadout::ChosenAndSlots, 4, false,
     true, false, false},
    {"Beat the final soldier and rule over the castle.", 4, 15, 11, LevelLoadout::ChosenAndSlots, 4, false,
     true, false, false},
}};

// The definition of a stored level number; null outside 1..kLevelCount.
constexpr const LevelDefinition* levelDefinition(int level) {
    return level >= 1 && level <= kLevelCount ? &kLevelTable[static_cast<std::size_t>(level - 1)] : nullptr;
}
