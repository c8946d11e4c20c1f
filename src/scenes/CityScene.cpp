#include "scenes/CityScene.h"

#include "camera/CameraControl.h"
#include "camera/SkyRotation.h"
#include "level/PlayerActivities.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/kits/shooter/CharacterModel.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/WeaponModel.h"
#include "platform/nav/NavSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "scenes/CityDetails.h"
#include "scenes/CityGeometry.h"
#include "scenes/CityLevels.h"
#include "scenes/GameplayHud.h"
#include "scenes/HudFeed.h"
#include "scenes/LevelFlow.h"

namespace gw::scenes {
namespace {

// What the third-person view keeps its line of sight against: scenery, traffic and cover.

PlayerRig buildPlayer(Scene& scene, Vec3 start) {
    PlayerRig rig = buildLevelPlayer(scene, start);
    rig.player->addComponent<MinimapItem>(MinimapItemKind::Player);
    // The close-range reaction: enemies that come within reach take the big blow.
    Object& reach = scene.createObject("Close Range", *rig.player);
    reach.setLayer(kPlayerLayer);
    reach.transform().setLocalPosition({0, 0, 0.6f});
    reach.addComponent<SphereCollider>(1.2f).setTrigger(true);
    reach.addComponent<AnimationController>();
    reach.addComponent<PlayerActivities>();

    Object& view = *rig.camera;
    auto& camera = view.addComponent<Camera>();
    camera.setNearClipPlane(kWeaponModelNearPlane); // the weapon in view comes close to the eye
    camera.setFarClipPlane(600);
    view.addComponent<AudioListener>();
    auto& control = view.addComponent<CameraControl>();
    control.playerObj = *rig.player;
    control.weaponObj = *rig.weaponHolder;
    control.clipMask = kCameraClipMask;
    return rig;
}

// The player as third person shows them: a figure in dark clothes with the weapon in hand, hidden while
// the camera is in first person (CharacterModel). Looks only: nothing here collides or is shot at.
void buildPlayerBody(CityKit& kit, const PlayerRig& rig) {
    Object& character = kit.scene().createObject("Character", *rig.player);
    Object& body = kit.scene().createObject("PlayerBody", character);
    // The player's position is the middle of its body capsule, a little above the figure's.
    const Vec3 at = rig.player->transform().position();
    kit.addDecor(body, "Torso", at + Vec3{0, -0.22f, 0}, {0.6f, 1.6f, 0.6f}, Surface::Tyre,
                 PrimitiveKind::Capsule);
    kit.addDecor(body, "Head", at + Vec3{0, 0.66f, 0}, {0.32f, 0.32f, 0.32f}, Surface::Skin,
                 PrimitiveKind::Sphere);
    kit.addDecor(body, "Gun", at + Vec3{0.25f, 0.18f, 0.45f}, {0.08f, 0.12f, 0.7f}, Surface::Metal);
    auto& model = character.addComponent<CharacterModel>();
    model.model = body;
    model.cameraObj = *rig.camera;
}

} // namespace

void buildCityScene(Scene& scene) {
    // The mesh is built from this scene's colliders while it loads: the navigation must be there to see it.
    scene.engine().system<NavSystem>();
    scene.engine().system<MinimapSystem>().setRadius(80);

    // The sky over the city, slowly turning its clouds with game time.
    auto sky = std::make_shared<Material>("Sky");
    sky->setName("City Sky");
    sky->setColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
    sky->setFloat("_Exposure", 1);
    scene.engine().system<RenderSystem>().settings(scene).skybox = sky;
    scene.createObject("Sky").addComponent<SkyRotation>();

    CityKit kit(scene);
    const CityScenery scenery = buildCityGeometry(kit);
    buildCityDetails(kit);
    buildCityMap(scene);
    CityLevels levels = buildCityLevels(kit);
    const PlayerRig rig = buildPlayer(scene, levels.spawnPoints.front()->transform().position());
    buildPlayerBody(kit, rig);

    const GameplayHud hud = buildGameplayHud(scene);
    hud.feed->player = *rig.shooter;
    LevelContent content;
    content.character = *rig.player;
    content.levels = levels.levels;
    content.spawnPoints = levels.spawnPoints;
    content.bankBuilding = scenery.bankBuilding;
    content.uperHall = scenery.uperHall;
    content.lowerHall = scenery.lowerHall;
    content.lvl6CutScene = levels.lvl6CutScene;
    content.playerCam = *rig.camera;
    buildLevelFlow(scene, hud, content);
    buildOpeningCutScenes(kit, hud.canvas.deref());
}

} // namespace gw::scenes
