#include "scenes/CityScene.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "camera/CameraControl.h"
#include "camera/SkyRotation.h"
#include "level/PlayerActivities.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/kits/shooter/CharacterModel.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/kits/shooter/WeaponModel.h"
#include "platform/nav/NavFocus.h"
#include "platform/nav/NavSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "scenes/CityDetails.h"
#include "scenes/CityGeometry.h"
#include "scenes/CityLevels.h"
#include "scenes/GameplayHud.h"
#include "scenes/HudFeed.h"
#include "scenes/LevelFlow.h"

namespace gw::scenes {
namespace {

// What the third-person view keeps its line of sight against: scenery, traffic and cover.

// The player's body has no animation controller: its state comes from the walker and the aim, its
// reload from the weapon in hand.
std::shared_ptr<const CharacterClipSet> playerClips() {
    static const std::shared_ptr<const CharacterClipSet> clips = [] {
        auto set = std::make_shared<CharacterClipSet>();
        set->states = {{"Idle", "idle", true, 0.2f},
                       {"Walk", "walk", true, 0.2f, 1.45f},
                       {"Run", "run", true, 0.15f, 4.2f},
                       {"Crouch", "crouch", true, 0.2f, 1.4f},
                       {"Aim", "aim", true, 0.15f},
                       // With a pistol: one hand on it, both out when aiming.
                       {"Pistol Idle", "pistol_idle", true, 0.2f},
                       {"Pistol Walk", "pistol_walk", true, 0.2f, 1.45f},
                       {"Pistol Run", "pistol_run", true, 0.15f, 4.2f},
                       {"Pistol Crouch", "pistol_crouch", true, 0.2f, 1.4f},
                       {"Pistol Aim", "pistol_aim", true, 0.15f}};
        return set;
    }();
    return clips;
}

struct PlayerBodyCues {
    Handle<PlayerWalker> walker;
    Handle<ShooterPlayer> player;
    std::vector<Handle<Weapon>> pistols; ///< the weapons held as a pistol is
    struct Since {
        std::string_view state;
        double at = 0;
    };
    std::shared_ptr<Since> since = std::make_shared<Since>();

    void operator()(CharacterCues& cues) const {
        const PlayerWalker* w = walker.get();
        const ShooterPlayer* p = player.get();
        if (!w || !p) return;
        cues.speed = Vec2{w->velocity.x, w->velocity.z}.length();
        const WeaponInventory* inventory = p->inventory();
        const Weapon* weapon = inventory ? inventory->currentWeapon.get() : nullptr;
        const bool pistol = weapon && std::ranges::any_of(pistols, [weapon](const Handle<Weapon>& h) {
                                return h.get() == weapon;
                            });
        constexpr std::array<std::string_view, 5> kStates{"Aim", "Crouch", "Run", "Walk", "Idle"};
        constexpr std::array<std::string_view, 5> kPistolStates{"Pistol Aim", "Pistol Crouch", "Pistol Run",
                                                                "Pistol Walk", "Pistol Idle"};
        const int state = p->zoomed ? 0 : w->crouched ? 1 : cues.speed > 3 ? 2 : w->moving ? 3 : 4;
        cues.state = (pistol ? kPistolStates : kStates)[std::size_t(state)];
        cues.aiming = p->zoomed;
        const double now = gameTime().time;
        if (weapon && weapon->reloading) {
            cues.gesture = pistol ? "pistol_reload" : "reload";
            cues.gestureLength = std::max(weapon->reloadTime, 0.1f);
            cues.gestureAge = cues.gestureLength - (weapon->reloadEndsAt() - static_cast<float>(now));
        }
        if (cues.state != since->state) *since = {cues.state, now};
        cues.stateTime = static_cast<float>(now - since->at);
    }
};

PlayerRig buildPlayer(Scene& scene, Vec3 start) {
    PlayerRig rig = buildLevelPlayer(scene, start);
    rig.player->addComponent<MinimapItem>(MinimapItemKind::Player);
    // The close-range reaction: enemies that come within reach take the big blow. They stand on the NPC
    // layer; the player's own body, the ground and the walls it is always touching are left out of its
    // trigger tests.
    Object& reach = scene.createObject("Close Range", *rig.player);
    reach.setLayer(kPlayerLayer);
    reach.transform().setLocalPosition({0, 0, 0.6f});
    auto& reachVolume = reach.addComponent<SphereCollider>(1.2f);
    reachVolume.setTrigger(true);
    reachVolume.setTriggerLayers(layerBitOf(kNpcLayer));
    reach.addComponent<AnimationController>();
    reach.addComponent<PlayerActivities>();

    Object& view = *rig.camera;
    auto& camera = view.addComponent<Camera>();
    camera.setNearClipPlane(kWeaponModelNearPlane); // the weapon in view comes close to the eye
    camera.setFarClipPlane(600);
    view.addComponent<AudioListener>();
    view.addComponent<NavFocus>(); // the crowd at full rate round the player and ahead of the camera
    // The level player's own camera control (one per camera: a second would move the view again from
    // where the first left it, doubling its sway and roll).
    auto& control = *view.getComponent<CameraControl>();
    control.weaponObj = *rig.weaponHolder;
    control.clipMask = kCameraClipMask;
    return rig;
}

// The player as third person shows them: the player's model (assets/characters/player.gltf, dark clothes
// and gloves), its feet on the ground under the walker's 2 m capsule, hidden while the camera is in first
// person (CharacterModel), with the current weapon in its right hand: each weapon's held look hangs under
// the weapon (so it shows while that weapon is the current one) and is drawn in the body's hand. Looks
// only: nothing here collides or is shot at.
void buildPlayerBody(CityKit& kit, const PlayerRig& rig) {
    Object& character = kit.scene().createObject("Character", *rig.player);
    Object& body = kit.scene().createObject("PlayerBody", character);
    body.transform().setLocalPosition({0, -1.02f, 0});
    auto& skin = body.addComponent<SkinnedMeshRenderer>("characters/player.gltf", playerClips());
    skin.setSharedMaterial(kit.material(Surface::Tyre)); // the plain figure's colour
    PlayerBodyCues cues{
        *rig.player->getComponent<PlayerWalker>(), *rig.player->getComponent<ShooterPlayer>(), {}};
    for (int slot = 0; slot < static_cast<int>(rig.weapons.size()); ++slot) {
        Weapon& weapon = *rig.weapons[std::size_t(slot)];
        buildHeldWeapon(weapon.object(), slot, skin);
        // Held as a pistol is: the weapons the arms in view hold with the pistol's clips.
        if (std::string_view(weaponLook(slot).armsClips) == "pistol") cues.pistols.emplace_back(weapon);
    }
    skin.setCueSource(std::move(cues));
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
    hud.hold->player = *rig.player->getComponent<PlayerInput>();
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
