/*
 * Takes a level from its stored number to its end. awake reads the number and sets the clock, a
 * repeating call ticks it down while isStopTime is true, and kills are counted until they equal
 * the quota. Both ends stop the clock, disable the player's input, nearly stop game time and show
 * a panel; a win also stores coins and progress. won_ and the fail panel's active state guard the
 * failing end, so a won level cannot fail and a failed one does not fail again.
 */
#include "level/GamePlaymanager.h"

#include <cmath>
#include <string>

#include "ads/AdsManager.h"
#include "common/GameNumbers.h"
#include "common/ProgressKeys.h"
#include "level/Constant.h"
#include "level/GamePlayUI.h"
#include "level/LevelsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Panel.h"

namespace {
// A level's end nearly stops game time rather than freezing it, so the kit's time easing can bring it
// back.
constexpr float kNearStop = 0.000001f;

// Rounds to the nearest whole number so the clock text has no decimals; there is no zero padding,
// so 1 minute and 5 seconds read 1:5.
std::string wholeNumber(float value) { return std::to_string(static_cast<long>(std::lround(value))); }
} // namespace

void GamePlaymanager::stopPlayerControl() {
    // The level is over: the player neither moves, turns nor fires behind its panel.
    gw::Object* player = character.get();
    // A missing character or one without a PlayerInput is passed over, and the rest of the level's
    // end still runs.
    if (auto* input = player ? player->getComponent<gw::PlayerInput>() : nullptr) input->setEnabled(false);
}

GamePlaymanager::GamePlaymanager() {
    exposeCall("timerFunction", &GamePlaymanager::timerFunction);
    exposeCall("levelFail", &GamePlaymanager::levelFail);
    exposeCall("levelCompletee", &GamePlaymanager::levelCompletee);
    exposeCall("levelEndDelay", &GamePlaymanager::levelEndDelay);
    exposeCall("checkEnemyTotalDeath", &GamePlaymanager::checkEnemyTotalDeath);
}

void GamePlaymanager::awake() {
    _instance = this;
    // The number is read once and kept: the win raises the stored one, but selectedLevel goes on
    // naming the level being played.
    selectedLevel = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    setTimer();
}

void GamePlaymanager::start() {
    // The ticks begin at once, but each returns early until isStopTime is set when the objective
    // is skipped.
    invokeRepeating("timerFunction", 0, 1);
    AdsManager::Instance->HideBanner();
}

void GamePlaymanager::onDestroy() {
    if (_instance == this) _instance.reset();
}

void GamePlaymanager::setTimer() {
    static const float* const kMinutes[] = {&Constant::minLevel1, &Constant::minLevel2, &Constant::minLevel3,
                                            &Constant::minLevel4, &Constant::minLevel5, &Constant::minLevel6,
                                            &Constant::minLevel7, &Constant::minLevel8, &Constant::minLevel9,
                                            &Constant::minLevel10};
    static const float* const kSeconds[] = {&Constant::secLevel1, &Constant::secLevel2, &Constant::secLevel3,
                                            &Constant::secLevel4, &Constant::secLevel5, &Constant::secLevel6,
                                            &Constant::secLevel7, &Constant::secLevel8, &Constant::secLevel9,
                                            &Constant::secLevel10};
    // An unknown level leaves minutes and seconds as they were, 0 and 0 at first, which
    // timerFunction treats as time up on its first running tick.
    if (selectedLevel < 1 || selectedLevel > kLevelCount) return;
    minutes = *kMinutes[selectedLevel - 1];
    seconds = *kSeconds[selectedLevel - 1];
}

void GamePlaymanager::timerFunction() {
    if (!isStopTime) return;
    // A clock that starts at 0:0 (no such level) fails at once rather than counting below zero.
    if (minutes <= 0 && seconds <= 0) {
        levelFailBecause("clock");
        return;
    }
    seconds -= 1;
    Timer->setText(wholeNumber(minutes) + ":" + wholeNumber(seconds));
    if (gw::Trace::on()) gw::Trace::event("clock tick", {{"text", Timer->text()}});
    // The roll-over shows M:0 with the old minutes first; the next tick reads (M-1):59.
    if (seconds == 0 && minutes > 0) {
        minutes -= 1;
        seconds = 60;
    }
    // From 0:1 the tick shows 0:0 and fails the level in the same call. Failing clears isStopTime,
    // so later ticks do nothing.
    if (minutes == 0 && seconds == 0) levelFailBecause("clock");
}

void GamePlaymanager::levelFail() { levelFailBecause("death"); }

void GamePlaymanager::levelFailBecause(const char* cause) {
    GamePlayUI& hud = *GamePlayUI::_instance;
    // Once won, a level can no longer be lost.
    if (hud.failPanel->activeSelf() || won_) return;
    gw::Log::info("fail");
    if (gw::Trace::on()) gw::Trace::event("level failed", {{"cause", cause}});
    minimapTarget->setActive(false);
    stopPlayerControl();
    // The string_view makes this compare the text; comparing the bare pointers would depend on
    // where the literal is stored.
    hud.ScoreFailed->setText(std::string_view(cause) == "clock" ? "Time is up." : "You were killed.");
    gw::setPanelShown(*hud.failPanel, true);
    engine().setTimeScale(kNearStop, "GamePlaymanager");
    gw::setPanelShown(*hud.timerPanal, false);
    hud.pauseBtn->setActive(false);
    isStopTime = false;
    invoke("levelEndDelay", 3);
    AdsManager::Instance->showAdmobInter();
}

void GamePlaymanager::levelCompletee() {
    GamePlayUI& hud = *GamePlayUI::_instance;
    minimapTarget->setActive(false);
    isStopTime = false;
    hud.pauseBtn->setActive(false);
    gw::setPanelShown(*hud.timerPanal, false);
    // The HUD steps above are repeated inside the routine, because checkEnemyTotalDeath starts it
    // directly without coming through here.
    startRoutine(levelComplete(), "levelComplete");
    AdsManager::Instance->showAdmobInter();
}

gw::Routine GamePlaymanager::levelComplete() {
    gw::SettingsStore& store = gw::settings();
    // A won level's clock stops, whichever way the win came.
    won_ = true;
    isStopTime = false;
    stopPlayerControl();
    GamePlayUI::_instance->pauseBtn->setActive(false);
    gw::setPanelShown(*GamePlayUI::_instance->timerPanal, false);
    minimapTarget->setActive(false);
    const int reward = engine().random().range(100, 200);
    GamePlayUI::_instance->ScoreComplete->setText(std::to_string(reward));
    gw::Log::info("Coins Value" + std::to_string(reward));
    // The reward is stored before the wait, so it is kept even if the scene is left before the
    // success panel shows.
    store.setInt(kCoins, store.getInt(kCoins, kCoinsDefault) + reward);
    engine().setTimeScale(kNearStop, "GamePlaymanager");
    co_await gw::WaitSeconds{2.5f};

    GamePlayUI& hud = *GamePlayUI::_instance;
    const std::int32_t level = store.getInt(kLevelNo, kLevelNoDefault);
    if (level == 1 || level == 4) hud.RateUsFunc();
    // Progress moves only when the panel is not yet up, so a second completion routine that
    // arrives later does not raise the level number again.
    if (!hud.successPanel->activeSelf()) {
        gw::Log::info("complete");
        if (gw::Trace::on()) gw::Trace::event("level complete", {{"reward", reward}, {"levelno", level + 1}});
        gw::setPanelShown(*hud.successPanel, true);
        store.setInt(kLevelNo, level + 1);
        // The total only grows: replaying level 2 with a total of 5 leaves 5, while winning level
        // 5 raises it to 6.
        if (store.getInt(kTotalLevels, kTotalLevelsDefault) < level + 1)
            store.setInt(kTotalLevels, level + 1);
        invoke("levelEndDelay", 3);
    }
    AdsManager::Instance->showAdmobInter();
}

void GamePlaymanager::levelEndDelay() {
    if (GamePlayUI::_instance->failPanel->activeSelf()) AdsManager::Instance->showAdmobInter();
    // Applied again in case something has changed the time scale since the level ended.
    engine().setTimeScale(kNearStop, "GamePlaymanager");
}

void GamePlaymanager::checkEnemyTotalDeath() {
    LevelsManager& loader = *LevelsManager::_instance;
    loader.enemyDeathCounter += 1;
    deadEnemy->setText(std::to_string(loader.enemyDeathCounter));
    if (gw::Trace::on())
        gw::Trace::event("kill counted", {{"count", loader.enemyDeathCounter}, {"quota", loader.enemyLimit}});
    // Only the kill that makes the count equal the quota goes on: with a quota of 10 the tenth
    // does, and an eleventh is counted but starts nothing.
    if (loader.enemyLimit != loader.enemyDeathCounter) return;
    // Level 6 goes to its cut scene instead, and the completion routine is not started here.
    if (selectedLevel == 6)
        startRoutine(lvl6CutScenee(), "lvl6CutScenee");
    else
        startRoutine(levelComplete(), "levelComplete");
}

gw::Routine GamePlaymanager::lvl6CutScenee() {
    co_await gw::WaitSeconds{3};
    lvl6CutScene->setActive(true);
    gw::Object& spawn = *LevelsManager::_instance->characterSpawnPoint.at(0);
    // The character is moved after the cut scene is activated, to the first spawn point in the
    // list.
    character->transform().setPosition(spawn.transform().position());
}
