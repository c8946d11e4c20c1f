/*
 * Swaps the active objects to return from the cut scene to play, then shows the tutorial.
 */
#include "level/cameraEnd1.h"

#include "level/CutSceneTrace.h"
#include "level/GamePlayUI.h"
#include "level/LevelsManager.h"

cameraEnd1::cameraEnd1() { exposeCall("tutorialShow", &cameraEnd1::tutorialShow); }

void cameraEnd1::tutorialShow() {
    traceShotEnded(*cutScene);
    cutScene->setActive(false);
    jasoos->setActive(true);
    // Level 1's table row hides this piece in loadLevel, so it is brought back here.
    LevelsManager::_instance->limitShow->setActive(true);
    playerStop->setActive(false);
    GamePlayUI::_instance->tutorialShow(
        "OH, Someone saw your activity. You have to kill him to save your secret.");
}
