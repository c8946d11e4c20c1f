#pragma once
// A compact gameplay scene for the level flow: the HUD and managers the city uses, the player's rig on
// a floor, ten level content objects, eleven spawn points and the scenery pieces, built as scene 2 of a
// small build list (0 the services' start scene, 1 an empty main menu). On request level 3 gets NPCs.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "scenes/GameplayHud.h"
#include "scenes/LevelFlow.h"
#include "support/EngineFixture.h"

namespace gw::test {

// Where the test scene puts spawn point i.
Vec3 spawnPosition(int index);

class LevelSceneTest : public EngineFixture {
  protected:
    LevelSceneTest();
    // Stores "levelno" (and "Gun"), loads the services' start scene, then the gameplay scene.
    void startLevel(int level, int gun = 0);
    // The running frame loop at 60 fps until `seconds` of real time have passed.
    void run(float seconds) { stepSeconds(seconds); }

    GamePlaymanager& manager() { return *GamePlaymanager::_instance; }
    LevelsManager& loader() { return *LevelsManager::_instance; }
    GamePlayUI& hud() { return *GamePlayUI::_instance; }
    Object& named(std::string_view name);
    bool shown(const Handle<Object>& o) const { return o && o->activeInHierarchy(); }
    int interstitialRequests();
    std::string clockText() { return manager().Timer->text(); }
    // Presses the shown button bound to `handler`, as the console's `button` does.
    void press(std::string_view handler);

    // Level 3's content holds five soldiers, a civilian and a following companion on a walkable yard.
    bool withSoldiers = false;
};

} // namespace gw::test
