#include "level/cutScenesManger.h"

#include "common/ProgressKeys.h"
#include "level/fadeStart.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"

cutScenesManger::cutScenesManger() {
    exposeCall("fadestart", &cutScenesManger::fadestart);
    exposeCall("loadCutScene", &cutScenesManger::loadCutScene);
}

void cutScenesManger::awake() {
    SelectedLevel = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    fadestart();
}

void cutScenesManger::start() { engine().setTimeScale(1, "cutScenesManger"); }

void cutScenesManger::fadestart() {
    // The fade owns the routine, so the copy that finishes first and deactivates the fade ends both.
    fadeStart& opening = *fade;
    opening.startRoutine(opening.ScreenFadeInOut(0.5f), "ScreenFadeInOut");
}

void cutScenesManger::loadCutScene() {
    std::size_t index = 0;
    switch (SelectedLevel) {
    case 2:
        index = 0;
        break;
    case 3:
        index = 1;
        break;
    case 7:
        index = 2;
        break;
    default:
        return;
    }
    // A missing element reads as an unset scene reference.
    gw::Handle<gw::Object> cutScene = index < lvlCutsenes.size() ? lvlCutsenes[index] : nullptr;
    cutScene->setActive(true);
}
