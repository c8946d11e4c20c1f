#include "scenes/BuildList.h"

#include "scenes/MainMenuScene.h"
#include "scenes/StartScene.h"

namespace gw::scenes {

// The scene builders fill these in as the behaviours land.
std::vector<SceneDefinition> buildList() {
    return {
        {"Start", buildStartScene},
        {"MainMenu", buildMainMenuScene},
        {"Gameplay", [](Scene& s) { s.createObject("City"); }},
    };
}

} // namespace gw::scenes
