/*
 * Handles the level's buttons and panels, and with them moves the engine's time scale, the
 * manager's clock flag isStopTime and the minimap target. pause and tutorialShow set the scale to
 * 0; resume and tutorialEnd set it back to 1. The handlers that load a scene set the scale to 1
 * first. The class publishes itself through _instance in awake and reaches the manager and the
 * level loader through theirs, so those must be set before the handlers that use them run.
 */
#include "level/GamePlayUI.h"

#include "ads/AdsManager.h"
#include "ads/UserPreferences.h"
#include "audio/AudioClipsSource.h"
#include "audio/SoundManager.h"
#include "common/GameNumbers.h"
#include "common/ProgressKeys.h"
#include "level/GamePlaymanager.h"
#include "level/LevelsManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Panel.h"

GamePlayUI::GamePlayUI() {
    exposeCall("pause", &GamePlayUI::pause);
    exposeCall("resume", &GamePlayUI::resume);
    exposeCall("pauseRestart", &GamePlayUI::pauseRestart);
    exposeCall("pauseMainMenu", &GamePlayUI::pauseMainMenu);
    exposeCall("levelEndMainMenu", &GamePlayUI::levelEndMainMenu);
    exposeCall("levelCompRestart", &GamePlayUI::levelCompRestart);
    exposeCall("levelFailRestart", &GamePlayUI::levelFailRestart);
    exposeCall("next", &GamePlayUI::next);
    exposeCall("skipObjective", &GamePlayUI::skipObjective);
    exposeCall("rateUS", &GamePlayUI::rateUS);
    exposeCall("no", &GamePlayUI::no);
    exposeCall("tutorialEnd", &GamePlayUI::tutorialEnd);
}

void GamePlayUI::awake() { _instance = this; }

void GamePlayUI::start() { AdsManager::Instance->HideBanner(); }

void GamePlayUI::onDestroy() {
    // The slot is cleared only if it still points here, so a newer instance that has already
    // claimed it in awake is kept.
    if (_instance == this) _instance.reset();
}

void GamePlayUI::onApplicationQuit() { gw::settings().setInt(kAamda, 0); }

void GamePlayUI::click() {
    SoundManager::Instance()->PlayEffect(AudioClipsSource::Instance->GenericButtonClip);
}

void GamePlayUI::pause() {
    click();
    GamePlaymanager& manager = *GamePlaymanager::_instance;
    manager.minimapTarget->setActive(false);
    engine().setTimeScale(0, "GamePlayUI");
    // The flag is true while the clock runs, so false holds the clock here and resume sets it to
    // true again.
    manager.isStopTime = false;
    gw::setPanelShown(*pausePanel, true);
    AdsManager::Instance->showAdmobInter();
}

void GamePlayUI::resume() {
    click();
    GamePlaymanager& manager = *GamePlaymanager::_instance;
    engine().setTimeScale(1, "GamePlayUI");
    manager.isStopTime = true;
    gw::setPanelShown(*pausePanel, false);
    manager.minimapTarget->setActive(true);
}

void GamePlayUI::pauseRestart() {
    click();
    // pause left the time scale at 0, and it has to be 1 again for the reloaded scene to run.
    engine().setTimeScale(1, "GamePlayUI");
    engine().loadScene(kGameplayScene);
}

void GamePlayUI::pauseMainMenu() {
    click();
    engine().setTimeScale(1, "GamePlayUI");
    engine().loadScene(kMainMenuScene);
}

void GamePlayUI::levelEndMainMenu() {
    click();
    engine().setTimeScale(1, "GamePlayUI");
    engine().loadScene(kMainMenuScene);
    AdsManager::Instance->showAdmobInter();
}

void GamePlayUI::levelCompRestart() {
    click();
    engine().setTimeScale(1, "GamePlayUI");
    gw::SettingsStore& store = gw::settings();
    // levelComplete has already stored the following level when it showed the success panel, so
    // one is taken off to replay: after winning level 3 the store holds 4, and this puts back 3.
    store.setInt(kLevelNo, store.getInt(kLevelNo, kLevelNoDefault) - 1);
    engine().loadScene(kGameplayScene);
}

void GamePlayUI::levelFailRestart() {
    click();
    engine().setTimeScale(1, "GamePlayUI");
    engine().loadScene(kGameplayScene);
    AdsManager::Instance->showAdmobInter();
}

void GamePlayUI::next() {
    click();
    engine().setTimeScale(1, "GamePlayUI");
    // The level number needs no change here because the win has already raised it; only the
    // selection flag is stored, before the menu scene loads.
    gw::settings().setInt(kLevelSelection, 1);
    engine().loadScene(kMainMenuScene);
}

void GamePlayUI::skipObjective() {
    click();
    GamePlaymanager& manager = *GamePlaymanager::_instance;
    gw::setPanelShown(*objectivPanel, false);
    // The clock starts counting from here: its ticks do nothing until this flag is true.
    manager.isStopTime = true;
    manager.minimapTarget->setActive(true);
    gw::setPanelShown(*timerPanal, true);
    timer->setActive(true);
    engine().setTimeScale(1, "GamePlayUI");
    LevelsManager::_instance->loadLevel();
}

void GamePlayUI::rateUS() {
    click();
    engine().app().openLink(UserPreferences::rateUsLink);
    gw::setPanelShown(*rateUsPanel, false);
}

void GamePlayUI::no() {
    click();
    gw::setPanelShown(*rateUsPanel, false);
}

void GamePlayUI::gamesPromotion(const std::string& storeLink) {
    click();
    engine().app().openLink(storeLink);
}

void GamePlayUI::showObjective() {
    gw::setPanelShown(*objectivPanel, true);
    gw::setPanelShown(*timerPanal, false);
    GamePlaymanager& manager = *GamePlaymanager::_instance;
    // Only the level clock is held while the objective shows; the time scale is left as it is
    // until skipObjective.
    manager.isStopTime = false;
    manager.minimapTarget->setActive(false);
}

void GamePlayUI::RateUsFunc() {
    gw::setPanelShown(*rateUsPanel, true);
    GamePlaymanager::_instance->minimapTarget->setActive(false);
}

void GamePlayUI::tutorialShow(const std::string& tut) {
    gw::setPanelShown(*tutorialPanal, true);
    GamePlaymanager::_instance->minimapTarget->setActive(false);
    // The game stands still until tutorialEnd; isStopTime is not touched by either of the two.
    engine().setTimeScale(0, "GamePlayUI");
    tutorial->setText(tut);
}

void GamePlayUI::tutorialEnd() {
    engine().setTimeScale(1, "GamePlayUI");
    GamePlaymanager& manager = *GamePlaymanager::_instance;
    // The index lies one past slots 0 to kLevelCount - 1, so the list needs at least kLevelCount +
    // 1 entries.
    gw::Object& spawn =
        *LevelsManager::_instance->characterSpawnPoint.at(kLevelCount); // level 1's, after the tutorial
    manager.character->transform().setPosition(spawn.transform().position());
    gw::setPanelShown(*tutorialPanal, false);
    manager.minimapTarget->setActive(true);
    LevelsManager::_instance->isControlsActive(true);
}
