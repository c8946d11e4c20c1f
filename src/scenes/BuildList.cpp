#include "scenes/BuildList.h"

#include <array>

#include "scenes/CityScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/StartScene.h"

namespace gw::scenes {

// The scene builders fill these in as the behaviours land.
std::vector<SceneDefinition> buildList() {
    const std::array<SceneDefinition, kSceneCount> list = {{
        {"Start", buildStartScene},
        {"MainMenu", buildMainMenuScene},
        {"Gameplay", buildCityScene},
    }};
    return {list.begin(), list.end()};
}

} // namespace gw::scenes
