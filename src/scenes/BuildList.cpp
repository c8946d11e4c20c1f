#include "scenes/BuildList.h"

namespace gw::scenes {

// The scene builders fill these in as the behaviours land.
std::vector<SceneDefinition> buildList() {
    return {
        {"Start", [](Scene& s) { s.createObject("Splash"); }},
        {"MainMenu", [](Scene& s) { s.createObject("MainMenu"); }},
        {"Gameplay", [](Scene& s) { s.createObject("City"); }},
    };
}

} // namespace gw::scenes
