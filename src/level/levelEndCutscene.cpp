/*
 * Chains cut scene shots by deactivating one and activating the next.
 */
#include "level/levelEndCutscene.h"

#include "level/CutSceneTrace.h"

levelEndCutscene::levelEndCutscene() { exposeCall("endCutScene", &levelEndCutscene::endCutScene); }

void levelEndCutscene::onEnable() { traceShotStarted(object()); }

void levelEndCutscene::endCutScene() {
    traceShotEnded(object());
    currentScene->setActive(false);
    // The last shot never touches nextScene, so it may stay unset there.
    if (!isLast) nextScene->setActive(true);
}
