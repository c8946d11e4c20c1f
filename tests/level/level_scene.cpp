/*
 * Builds the small world in which the level tests run and gives them the means to drive it.
 * startLevel() stores the level and gun, registers three scene builders, loads the services' scene
 * if no AdsManager exists yet, and then loads the gameplay scene. The gameplay builder collects
 * the level objects, spawn points, scenery and player in one LevelContent, which it hands with the
 * HUD to the level flow as its last step. Tests then look objects up by name and press buttons by
 * handler.
 */
#include "level_scene.h"

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "npc/AI.h"
#include "platform/kits/ads/AdsSystem.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/pathmover/PathMover.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/NpcHooks.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/UiSystem.h"

namespace gw::test {
namespace {

void buildServices(Scene& scene) {
    Object& ads = scene.createObject("AdsManager");
    ads.addComponent<AdsManager>();
}

// A soldier standing watch on the yard, with the kit's damage component.
Object& soldier(Scene& scene, Object& level, const std::string& name, Vec3 at, bool civilian,
                bool companion) {
    Object& o = scene.createObject(name, level);
    // Only the plain soldiers carry the "Enemy" tag; the civilian and the companion go untagged.
    o.setTag(civilian || companion ? "Untagged" : "Enemy");
    o.transform().setPosition(at);
    o.addComponent<NavAgent>();
    o.addComponent<NpcDamage>().civilian = civilian;
    o.addComponent<MinimapItem>();
    // The civilian alone gets a PathMover, so code that asks other NPCs for one must expect null.
    if (civilian) o.addComponent<PathMover>();
    AI& brain = o.addComponent<AI>();
    brain.standWatch = true;
    brain.IsCivilion = civilian;
    brain.followOnUse = companion;
    // The companion is alone in faction 1; the civilian shares faction 2 with the soldiers.
    brain.factionNum = companion ? 1 : 2;
    return o;
}

void buildGameplay(Scene& scene, bool withSoldiers) {
    Object& floor = scene.createObject("Floor");
    // The box is 1 thick, so a centre at -0.5 puts its upper face at height 0.
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>(Vec3{400, 1, 400}).setStatic(true);

    scenes::LevelContent content;
    for (int i = 1; i <= 10; ++i) {
        Object& level = scene.createObject("Level" + std::to_string(i));
        // Every level's content starts hidden, so whatever a test later finds shown was switched
        // on by the level flow.
        level.setActive(false);
        content.levels.emplace_back(level);
    }
    if (withSoldiers) {
        // Far from every spawn point, so nobody sees the player.
        Object& yard = scene.createObject("Yard");
        // The yard's upper face lies at -0.49 + 0.5 = 0.01, just above the floor's at 0, so the
        // two surfaces do not coincide.
        yard.transform().setPosition({0, -0.49f, 100});
        auto& ground = yard.addComponent<BoxCollider>(Vec3{40, 1, 20});
        ground.setStatic(true);
        ground.setNavArea(NavArea::Walkable);
        // The list counts from zero, so index 2 is "Level3". The NPCs are its children and stay
        // inactive until that level is shown.
        Object& level3 = *content.levels[2];
        // Spaces the five soldiers 6 apart, at x = -12, -6, 0, 6 and 12.
        for (int i = 0; i < 5; ++i)
            soldier(scene, level3, "Soldier" + std::to_string(i), {-12.0f + 6.0f * i, 0, 100}, false, false);
        soldier(scene, level3, "Civilian", {-12, 0, 106}, true, false);
        soldier(scene, level3, "Companion", {12, 0, 106}, false, true);
        scenes::countEnemyDeaths(scene.createObject(kNpcRegistryObjectName).addComponent<NpcRegistry>());
    }
    // One more spawn point than levels. The levels count from 1 and these from 0, so level n
    // starts at index n - 1.
    for (int i = 0; i <= 10; ++i) {
        Object& spawn = scene.createObject("SpawnPoint" + std::to_string(i));
        spawn.transform().setPosition(spawnPosition(i));
        content.spawnPoints.emplace_back(spawn);
    }
    content.bankBuilding = scene.createObject("bankBuilding");
    content.uperHall = scene.createObject("uperHall");
    content.lowerHall = scene.createObject("lowerHall");
    Object& cutScene = scene.createObject("lvl6CutScene");
    cutScene.setActive(false);
    content.lvl6CutScene = cutScene;

    PlayerRig rig = scenes::buildLevelPlayer(scene, {0, 1, 0});
    content.character = *rig.player;
    content.playerCam = *rig.camera;

    scenes::GameplayHud hud = scenes::buildGameplayHud(scene);
    // Comes last because it takes the finished HUD and a LevelContent whose handles are all filled
    // in.
    scenes::buildLevelFlow(scene, hud, content);
}

} // namespace

// Each index has its own x, so a test can tell from x alone which point was used: index 2 gives
// 25, index 8 gives 85.
Vec3 spawnPosition(int index) { return {10.0f * static_cast<float>(index) + 5, 1, 20}; }

// The sound service's end with an earlier test's engine must not silence this one.
LevelSceneTest::LevelSceneTest() { SoundManager::applicationIsQuitting = false; }

void LevelSceneTest::startLevel(int level, int gun) {
    settings().setInt(kLevelNo, level);
    settings().setInt(kGun, gun);
    if (withSoldiers) engine.system<NavSystem>(); // before the load, which builds the yard's mesh
    engine.setBuildList({{"Start", buildServices},
                         {"MainMenu", [](Scene&) {}},
                         {"Gameplay", [this](Scene& s) { buildGameplay(s, withSoldiers); }}});
    if (!AdsManager::Instance) { // the services outlive the gameplay scene, as in the game
        engine.loadSceneNow(0);
        stepFrames(1);
    }
    // Tests call startLevel() repeatedly to go through a table of levels; objects found in the
    // previous gameplay scene must be looked up again afterwards.
    engine.loadSceneNow(2);
    stepFrames(1);
}

Object& LevelSceneTest::named(std::string_view name) {
    Object* o = engine.activeScene().find(name, true);
    if (!o) throwMissingReference(std::string(name).c_str());
    return *o;
}

int LevelSceneTest::interstitialRequests() {
    // Every interstitial request loads the next one.
    return engine.system<ads::AdsSystem>()
        .sdk()
        .state()
        .counts[static_cast<int>(ads::AdFormat::Interstitial)]
        .requests;
}

void LevelSceneTest::press(std::string_view handler) {
    std::string error;
    // A failed press ends only this helper, not the calling test, and reports the UI's own error
    // text.
    ASSERT_TRUE(engine.system<UiSystem>().pressButton(handler, error)) << error;
}

} // namespace gw::test
