#pragma once
// The gameplay scene's heads-up display: the panels covering the game (objective, pause, success,
// fail, rating prompt, tutorial), the pause button and the clock panel, and every button of them.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/ui/Text.h"

class GamePlayUI : public gw::Behaviour {
  public:
    inline static gw::Handle<GamePlayUI> _instance;

    gw::Handle<gw::Object> pauseBtn;
    gw::Handle<gw::Object> timer;
    gw::Handle<gw::Object> timerPanal;
    gw::Handle<gw::Object> successPanel;
    gw::Handle<gw::Object> failPanel;
    gw::Handle<gw::Object> pausePanel;
    gw::Handle<gw::Object> objectivPanel;
    gw::Handle<gw::Object> rateUsPanel;
    gw::Handle<gw::Object> tutorialPanal;
    gw::Handle<gw::Text> tutorial;
    gw::Handle<gw::Text> ScoreComplete;
    gw::Handle<gw::Text> ScoreFailed;

    // Scene indices the panels load.
    static constexpr int kMainMenuScene = 1;
    static constexpr int kGameplayScene = 2;

    GamePlayUI();
    const char* typeName() const override { return "GamePlayUI"; }

    // Button handlers.
    void pause();
    void resume();
    void pauseRestart();
    void pauseMainMenu();
    void levelEndMainMenu();
    void levelCompRestart();
    void levelFailRestart();
    void next();
    void skipObjective();
    void rateUS();
    void no();
    void gamesPromotion(const std::string& storeLink);

    // Operations called from code.
    void showObjective();
    void RateUsFunc();
    void tutorialShow(const std::string& tut);
    void tutorialEnd();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
    void onApplicationQuit() override;

  private:
    void click();
};
