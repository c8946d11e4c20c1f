#pragma once
// Runs one level of the gameplay scene: the level clock, kill counting against the quota, and the two
// ends of a level (complete and failed) with their panels, reward, progress and ads.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"

class GamePlaymanager : public gw::Behaviour {
  public:
    inline static gw::Handle<GamePlaymanager> _instance;

    gw::Handle<gw::Object> character;
    gw::Handle<gw::Object> minimapTarget;
    gw::Handle<gw::Object> target;
    float atkTime = 0;
    gw::Handle<gw::Text> deadEnemy;
    std::int32_t selectedLevel = 0;
    float minutes = 0;
    float seconds = 0;
    gw::Handle<gw::Text> Timer;
    bool isStopTime = false; ///< true while the clock runs
    gw::Handle<gw::Object> lvl6CutScene;

    GamePlaymanager();
    const char* typeName() const override { return "GamePlaymanager"; }

    void setTimer();
    void timerFunction();
    void levelFail(); ///< the player died
    // The level is failed; `cause` ("clock" or "death") goes to the trace.
    void levelFailBecause(const char* cause);
    void levelCompletee();
    gw::Routine levelComplete();
    void levelEndDelay();
    void checkEnemyTotalDeath();
    gw::Routine lvl6CutScenee();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void stopPlayerControl();
    bool won_ = false; ///< the completion routine has begun
};
