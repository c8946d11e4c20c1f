/*
 * Gives front-end tests a fresh sound service and a build list of three scenes, then lets them
 * load a scene by its index and reach its objects by name. Loading also runs one frame, so a test
 * sees the scene after that frame. Lookups try the active scene before the persistent one, while
 * presses go through the UI system, by handler name or by object name.
 */
#include "frontend_fixture.h"

#include "audio/SoundManager.h"
#include "scenes/MainMenuScene.h"
#include "scenes/StartScene.h"

namespace gw::test {

FrontendFixture::FrontendFixture() {
    // The sound service's state is per process and ends with each test's engine: start every test as a
    // fresh run of the game would.
    SoundManager::applicationIsQuitting = false;
    SoundManager::_instance.reset();
    engine.setBuildList({{"Start", scenes::buildStartScene},
                         {"MainMenu", scenes::buildMainMenuScene},
                         {"Gameplay", [this](Scene& s) {
                              ++gameplayBuilds;
                              s.createObject("City");
                          }}});
}

void FrontendFixture::open(int index) {
    engine.loadSceneNow(index);
    stepFrames(1);
}

Object& FrontendFixture::object(std::string_view name) {
    Object* found = engine.activeScene().find(name, true);
    if (!found) found = engine.persistentScene().find(name, true);
    if (!found) {
        ADD_FAILURE() << "no object named " << name;
        // The function returns a reference and has nothing to return here. ADD_FAILURE only
        // records the failure, so the throw is what stops the test.
        throw MissingReferenceError(std::string(name));
    }
    return *found;
}

bool FrontendFixture::press(std::string_view handler) {
    std::string error;
    return engine.system<UiSystem>().pressButton(handler, error);
}

bool FrontendFixture::click(std::string_view objectName) {
    std::string error;
    return engine.system<UiSystem>().click(objectName, error);
}

} // namespace gw::test
