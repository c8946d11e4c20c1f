/*
 * Asks for the scene by its build index, not by name.
 */
#include "frontend/loadingGameplay.h"

#include "platform/core/Engine.h"

namespace {
constexpr int kMainMenuScene = 1;
}

void loadingGameplay::start() { engine().loadSceneInBackground(kMainMenuScene); }
