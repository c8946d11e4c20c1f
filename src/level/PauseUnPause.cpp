#include "level/PauseUnPause.h"

#include "platform/core/Engine.h"
#include "platform/ui/Panel.h"

PauseUnPause::PauseUnPause() { exposeCall("OnPause", &PauseUnPause::OnPause); }

void PauseUnPause::start() { pause = false; }

void PauseUnPause::update() {
    // A menu closed by its own button (the HUD's Resume) ends this pause too, so the next key press
    // pauses again instead of only un-pausing what is no longer shown.
    if (pause && pauseMenu && !pauseMenu->activeSelf()) pause = false;
    if (engine().input().keyDown("escape")) OnPause();
}

void PauseUnPause::OnPause() {
    const bool wasPaused = pause;
    pause = !pause;
    // Only the time scale and its own menu: the HUD, the clock flag and the ads are left alone.
    if (wasPaused) {
        engine().setTimeScale(1, "PauseUnPause");
        gw::setPanelShown(*pauseMenu, false);
    } else {
        gw::setPanelShown(*pauseMenu, true);
        engine().setTimeScale(0, "PauseUnPause");
    }
}
