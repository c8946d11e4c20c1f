#include "level/CameraFadeBoss.h"

#include "level/ScreenFadeRoutine.h"
#include "level/camLvl2.h"
#include "platform/core/Log.h"

gw::Routine CameraFadeBoss::ScreenFadeInOut(float speed) {
    gw::Log::info("fadingg");
    co_await screenFadeInOut(screenFade, speed, "CameraFadeBoss");
    camLvl2& shot = *cutsceneCam;
    if (shot.isLast) {
        shot.loadingPanel->setActive(true);
    } else {
        shot.currentScene->setActive(false);
        shot.nextScene->setActive(true);
    }
}
