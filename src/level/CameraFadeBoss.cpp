/*
 * The routine awaits the shared fade on screenFade and reads cutsceneCam only afterwards, so
 * isLast and the shot handles count as they stand once it ends.
 */
#include "level/CameraFadeBoss.h"

#include "level/ScreenFadeRoutine.h"
#include "level/camLvl2.h"
#include "platform/core/Log.h"
#include "platform/ui/Panel.h"

gw::Routine CameraFadeBoss::ScreenFadeInOut(float speed) {
    gw::Log::info("fadingg");
    co_await screenFadeInOut(screenFade, speed, "CameraFadeBoss");
    camLvl2& shot = *cutsceneCam;
    if (shot.isLast) {
        gw::setPanelShown(*shot.loadingPanel, true);
    } else {
        shot.currentScene->setActive(false);
        shot.nextScene->setActive(true);
    }
}
