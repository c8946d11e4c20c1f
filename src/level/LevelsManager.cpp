/*
 * Publishes itself in _instance on awake, shows the objective on start, and sets the scene up for
 * the stored level when loadLevel is called. loadLevel reads the setting afresh instead of using
 * levelNo, and takes the quota and the scenery to hide from the level table.
 */
#include "level/LevelsManager.h"

#include <string>

#include "common/ProgressKeys.h"
#include "level/GamePlayUI.h"
#include "level/GamePlaymanager.h"
#include "level/LevelTable.h"
#include "platform/core/Trace.h"
#include "platform/store/SettingsSystem.h"

LevelsManager::LevelsManager() = default;

void LevelsManager::awake() { _instance = this; }

void LevelsManager::start() {
    levelNo = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    GamePlayUI::_instance->showObjective();
}

void LevelsManager::onDestroy() {
    // A newer instance may have replaced this one, and its handle must survive.
    if (_instance == this) _instance.reset();
}

void LevelsManager::loadLevel() {
    // The level's kill quota and the scenery pieces that do not belong to it.
    const std::int32_t level = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    const LevelDefinition* definition = levelDefinition(level);
    if (!definition) return;
    const LevelDefinition& setUp = *definition;
    enemyLimit = setUp.enemyLimit;
    // The flags only hide: a false one leaves the piece as the scene has it.
    if (setUp.hideLimitShow) limitShow->setActive(false);
    if (setUp.hideBankBuilding) bankBuilding->setActive(false);
    if (setUp.hideUperHall) uperHall->setActive(false);
    if (setUp.hideLowerHall) lowerHall->setActive(false);
    // Levels count from 1 and the lists from 0, so level 3 uses element 2; at() throws if the list
    // is too short.
    levels.at(level - 1)->setActive(true);
    gw::Object& spawn = *characterSpawnPoint.at(level - 1);
    GamePlaymanager& manager = *GamePlaymanager::_instance;
    manager.character->transform().setPosition(spawn.transform().position());
    limitText->setText(std::to_string(enemyLimit) + "/");
    if (gw::Trace::on())
        gw::Trace::event(
            "level set up",
            {{"level", level}, {"quota", enemyLimit}, {"clock", manager.minutes * 60 + manager.seconds}});
}

void LevelsManager::isControlsActive(bool flag) {
    for (gw::Handle<gw::Object>& control : playerControls)
        control->setActive(flag);
}
