/*
 * Copies the clock columns of the level table into named static floats, a minutes and seconds pair
 * per level, which the gameplay manager picks from by level number when it sets its clock.
 * Changing one of these floats does not change the table.
 */
#pragma once
// The static table of level constants: each level's clock start (minutes and seconds, from the level
// table), and the objective texts it declares (the texts shown come from the level table instead).
#include <string>

#include "level/LevelTable.h"

struct Constant {
    // Names count levels from 1 and the table counts rows from 0, so level 3 reads row 2. Keep the
    // two in step when adding a level.
    inline static float minLevel1 = kLevelTable[0].clockMinutes;
    inline static float minLevel2 = kLevelTable[1].clockMinutes;
    inline static float minLevel3 = kLevelTable[2].clockMinutes;
    inline static float minLevel4 = kLevelTable[3].clockMinutes;
    inline static float minLevel5 = kLevelTable[4].clockMinutes;
    inline static float minLevel6 = kLevelTable[5].clockMinutes;
    inline static float minLevel7 = kLevelTable[6].clockMinutes;
    inline static float minLevel8 = kLevelTable[7].clockMinutes;
    inline static float minLevel9 = kLevelTable[8].clockMinutes;
    inline static float minLevel10 = kLevelTable[9].clockMinutes;

    // The second half of each pair: a row with 1 minute and 30 seconds gives 1 here above and 30
    // below, not 90.
    inline static float secLevel1 = kLevelTable[0].clockSeconds;
    inline static float secLevel2 = kLevelTable[1].clockSeconds;
    inline static float secLevel3 = kLevelTable[2].clockSeconds;
    inline static float secLevel4 = kLevelTable[3].clockSeconds;
    inline static float secLevel5 = kLevelTable[4].clockSeconds;
    inline static float secLevel6 = kLevelTable[5].clockSeconds;
    inline static float secLevel7 = kLevelTable[6].clockSeconds;
    inline static float secLevel8 = kLevelTable[7].clockSeconds;
    inline static float secLevel9 = kLevelTable[8].clockSeconds;
    inline static float secLevel10 = kLevelTable[9].clockSeconds;

    // These start as empty strings, with no text taken from the table.
    inline static std::string objective1;
    inline static std::string objective2;
    inline static std::string objective3;
    inline static std::string objective4;
    inline static std::string objective5;
    inline static std::string objective6;
    inline static std::string objective7;
    inline static std::string objective8;
    inline static std::string objective9;
    inline static std::string objective10;
};
