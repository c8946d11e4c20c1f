#include "level/camLvl2.h"

#include "level/CameraFadeBoss.h"
#include "level/CutSceneTrace.h"

camLvl2::camLvl2() { exposeCall("endCutScene", &camLvl2::endCutScene); }

void camLvl2::onEnable() { traceShotStarted(object()); }

void camLvl2::endCutScene() {
    traceShotEnded(object());
    // The last shot covers quickly before the loading panel; the others change shot slowly.
    CameraFadeBoss& shotFade = *fade;
    shotFade.startRoutine(shotFade.ScreenFadeInOut(isLast ? 2.0f : 0.5f), "ScreenFadeInOut");
}
