#include "level/fadeStart.h"

#include "level/ScreenFadeRoutine.h"
#include "level/cutScenesManger.h"

void fadeStart::start() { startRoutine(ScreenFadeInOut(0.5f), "ScreenFadeInOut"); }

gw::Routine fadeStart::ScreenFadeInOut(float speed) {
    co_await screenFadeInOut(screenFade, speed, "fadeStart");
    // Deactivating ends every copy of this routine but the one running now, which finishes here.
    object().setActive(false);
    levels->loadCutScene();
}
