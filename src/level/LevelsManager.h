#pragma once
// Turns the stored level number into a playable level of the one gameplay scene: the level's content,
// the player's spawn point, the scenery that does not belong, the kill quota; and the on-screen
// player controls, which cut scenes switch off.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/ui/Text.h"

class LevelsManager : public gw::Behaviour {
  public:
    inline static gw::Handle<LevelsManager> _instance;

    std::vector<gw::Handle<gw::Object>> levels;              ///< element L-1 is level L's content
    std::vector<gw::Handle<gw::Object>> characterSpawnPoint; ///< L-1 starts level L; 10 follows the tutorial
    std::int32_t enemyLimit = 0;
    std::int32_t companionLimit = 0;
    std::vector<gw::Handle<gw::Object>> playerControls;
    std::int32_t enemyDeathCounter = 0;
    std::int32_t companionDeathCounter = 0;
    std::vector<gw::Handle<gw::MinimapItem>> mmi;
    gw::Handle<gw::Text> limitText;
    std::int32_t levelNo = 0;
    gw::Handle<gw::Object> playerCam;
    gw::Handle<gw::Object> bankBuilding;
    gw::Handle<gw::Object> uperHall;
    gw::Handle<gw::Object> lowerHall;
    gw::Handle<gw::Object> limitShow;

    LevelsManager();
    const char* typeName() const override { return "LevelsManager"; }

    void loadLevel();
    void isControlsActive(bool flag);

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};
