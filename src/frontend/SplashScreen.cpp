/*
 * Runs the wait as a coroutine, so start returns without blocking.
 */
#include "frontend/SplashScreen.h"

#include "platform/core/Engine.h"

void SplashScreen::start() { startRoutine(splash(), "splash"); }

gw::Routine SplashScreen::splash() {
    co_await gw::WaitRealSeconds{2.5f};
    engine().loadScene("MainMenu");
}
