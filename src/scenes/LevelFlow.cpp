/*
 * Creates the two manager objects of the level flow and fills their public fields from the HUD's
 * handles and the city's content. It also joins the shooter kit to the level code through function
 * hooks, so a player's death or a removed body calls back into the flow. No level is started here:
 * the components work from these fields afterwards.
 */
#include "scenes/LevelFlow.h"

#include "camera/CameraControl.h"
#include "level/LevelHooks.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/ShooterPlayer.h"

namespace gw::scenes {

LevelFlow buildLevelFlow(Scene& scene, const GameplayHud& hud, const LevelContent& content) {
    LevelFlow flow;
    auto& manager = scene.createObject("GamePlaymanager").addComponent<GamePlaymanager>();
    manager.character = content.character;
    manager.minimapTarget = hud.minimap;
    manager.target = content.target;
    manager.atkTime = content.atkTime;
    manager.deadEnemy = hud.deadEnemy;
    manager.Timer = hud.timerText;
    manager.lvl6CutScene = content.lvl6CutScene;
    flow.manager = manager;

    auto& loader = scene.createObject("LevelsManager").addComponent<LevelsManager>();
    loader.levels = content.levels;
    loader.characterSpawnPoint = content.spawnPoints;
    loader.playerControls = hud.playerControls;
    loader.limitText = hud.limitText;
    loader.playerCam = content.playerCam;
    loader.bankBuilding = content.bankBuilding;
    loader.uperHall = content.uperHall;
    loader.lowerHall = content.lowerHall;
    loader.limitShow = hud.limitShow;
    flow.loader = loader;
    return flow;
}

PlayerRig buildLevelPlayer(Scene& scene, Vec3 position) {
    PlayerRig rig = buildPlayerRig(scene, position, levelFirstWeapon);
    // The loadout function is an argument of the rig's builder; the fail hook needs the finished
    // rig, since it is set on the shooter that the builder returns.
    rig.shooter->levelFailHook = playerDeathLevelFail;
    rig.camera->addComponent<CameraControl>().playerObj = *rig.player;
    return rig;
}

void countEnemyDeaths(NpcRegistry& registry) { registry.bodyRemovedHook = enemyBodyRemoved; }

} // namespace gw::scenes
