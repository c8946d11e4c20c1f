#include "scenes/BuildList.h"

#include "scenes/CityScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/StartScene.h"

namespace gw::scenes {

// The scene builders fill these in as the behaviours land.
std::vector<SceneDefinition> buildList() {
    return {
        {"Start", buildStartScene},
        {"MainMenu", buildMainMenuScene},
        {"Gameplay", buildCityScene},
    };
}

} // namespace gw::scenes
