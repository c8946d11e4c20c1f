#include "scenes/CityLevels.h"
#include "common/GameNumbers.h"
#include "scenes/LevelFlow.h"

#include <array>
#include <string>
#include <vector>

#include "camera/CameraFollowRotate.h"
#include "level/CameraFadeBoss.h"
#include "level/CutSceneShot.h"
#include "level/GamePlaymanager.h"
#include "level/camLvl2.h"
#include "level/cameraEnd1.h"
#include "level/cutScenesManger.h"
#include "level/fadeStart.h"
#include "level/level1PlayerDetection.h"
#include "level/levelEndCutscene.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/pathmover/PathMover.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/nav/NavFocus.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "scenes/CityLayout.h"
#include "scenes/CityNpcs.h"
#include "scenes/LevelScripts.h"

namespace gw::scenes {
namespace {

using namespace city;

constexpr float kStandHeight = 1.05f; // the player's capsule centre above the floor it stands on

// An animation event of a cut-scene shot forwards its call to an object elsewhere in the scene (the end
// of the level-6 closing cut scene completes the level on the gameplay manager's object).
// The receiver is looked up when the call comes: it may be built after the cut scene.
class SceneMessageRelay : public Behaviour {
  public:
    SceneMessageRelay(std::string message, std::string receiver)
        : message_(std::move(message)), receiver_(std::move(receiver)) {
        exposeCall(message_, &SceneMessageRelay::forward);
    }
    const char* typeName() const override { return "SceneMessageRelay"; }
    void forward() {
        Object* receiver = engine().find(receiver_);
        if (!receiver || !receiver->sendMessage(message_))
            Log::error("cut scene '" + object().name() + "': no '" + receiver_ + "' takes '" + message_ +
                       "'");
    }

  private:
    std::string message_;
    std::string receiver_;
};

// A cut-scene shot: a camera drawn over the player's, looking from `eye` at `at`, whose animation runs
// for `seconds` and then sends the calls listed (in order).
Object& shot(CityKit& kit, Object& parent, const std::string& name, Vec3 eye, Vec3 at, float seconds,
             std::initializer_list<const char*> endCalls, bool active = true) {
    Object& o = kit.scene().createObject(name, parent);
    o.transform().setPosition(eye);
    o.transform().lookAt(at);
    auto& camera = o.addComponent<Camera>();
    camera.setDepth(10);
    camera.setFieldOfView(50);
    o.addComponent<NavFocus>(); // what the shot shows walks at full rate
    o.addComponent<CutSceneShot>();
    AnimationStateDefinition state{"Shot", seconds, false, 1, {}};
    float t = 1 - 0.01f * static_cast<float>(endCalls.size() - 1);
    for (const char* call : endCalls) {
        state.events.push_back({t, call});
        t += 0.01f;
    }
    AnimationControllerDefinition definition;
    definition.states = {state};
    o.addComponent<AnimationController>(AnimationGraph::build(definition));
    o.setActive(active);
    return o;
}

// The two the meeting cut scene shows face to face in their own models, idling: the player (whose view
// has no body of its own in first person) and the companion (switched off while it plays).
void meetingPeople(CityKit& kit, Object& cut) {
    Object& player = kit.scene().createObject("Player In Cut Scene", cut);
    player.transform().setPosition({-30, 0, -86});
    player.transform().setEulerAngles({0, 180, 0});
    player.addComponent<SkinnedMeshRenderer>("characters/player.gltf", npcClips())
        .setSharedMaterial(kit.material(Surface::Tyre)); // the plain figure's colour, as the player's body
    const NpcSpec mate{"Companion In Cut Scene", {-30, 0, -88.5f}, 0, NpcSide::Companion};
    Object& companion = kit.scene().createObject(mate.name, cut);
    companion.transform().setPosition(mate.position);
    buildNpcBody(kit, companion, mate);
}

Object& spawnPoint(CityKit& kit, Object& parent, int index, Vec3 floor) {
    Object& o = kit.scene().createObject("SpawnPoint" + std::to_string(index), parent);
    o.transform().setPosition(floor + Vec3{0, kStandHeight, 0});
    return o;
}

struct Watcher {
    const char* name;
    Vec3 at;
    float yaw;
};

// Enemies that stand watch where they are placed.
void watchers(CityKit& kit, Object& level, std::initializer_list<Watcher> list, float hitPoints = 100) {
    for (const Watcher& w : list) {
        NpcSpec spec{w.name, w.at, w.yaw};
        spec.hitPoints = hitPoints;
        buildNpc(kit, level, spec);
    }
}

// Enemies patrolling `group`, each placed at its first waypoint.
void patrollers(CityKit& kit, Object& level, WaypointGroup& group, const char* name,
                std::initializer_list<int> firstWaypoints) {
    int i = 1;
    for (int first : firstWaypoints) {
        NpcSpec spec{std::string(name) + " " + std::to_string(i++),
                     group.at(first - 1)->transform().position()};
        spec.patrol = group;
        spec.firstWaypoint = first;
        buildNpc(kit, level, spec);
    }
}

// Level 1: meet the companion in the courtyard; the witness appears after the meeting cut scene.
void level1(CityKit& kit, Object& level, Object& cutScenes) {
    NpcSpec companion{"Companion", {-30, 0, -92}, 0, NpcSide::Companion};
    companion.standWatch = true;
    Object& mate = buildNpc(kit, level, companion).object();
    NpcSpec witness{"jasoos", {-24, 0, -97}, 315};
    witness.hitPoints = 60;
    Object& jasoos = buildNpc(kit, level, witness).object();
    jasoos.setActive(false);
    // The way there shows on the minimap until the meeting is over.
    Object& marker = kit.scene().createObject("Meeting Marker", level);
    marker.transform().setPosition({-30, 0, -86});
    marker.addComponent<MinimapItem>(MinimapItemKind::Objective);
    // And an arrow high over the courtyard, large enough to show above the roofs between, gone with
    // the marker.
    buildArrow(kit.scene(), &marker, {-30, 22, -86})->transform().setLocalScale({4, 4, 4});
    Object& standAt = kit.scene().createObject("cutScenePos", level);
    standAt.transform().setPosition({-30, kStandHeight, -84});

    Object& cut = shot(kit, cutScenes, "Meeting Cut Scene", {-25, 2.2f, -79}, {-30, 1.5f, -90}, 6,
                       {"tutorialShow"}, false);
    meetingPeople(kit, cut);
    auto& end = cut.addComponent<cameraEnd1>();
    end.cutScene = cut;
    end.jasoos = jasoos;
    end.playerStop = marker;

    Object& zone = kit.scene().createObject("Meeting Zone", level);
    zone.setLayer(kTriggerLayer);
    zone.transform().setPosition({-30, 1.5f, -86});
    auto& volume = zone.addComponent<BoxCollider>(Vec3{8, 3, 8});
    volume.setTrigger(true);
    auto& detection = zone.addComponent<level1PlayerDetection>();
    detection.cutScene = cut;
    detection.cutScenePos = standAt;
    detection.compCharacter = mate;
}

// Level 2: roof guards on the bank, seen from the tall building's roof.
void level2(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    const float r = kBankRoof;
    watchers(
        kit, level,
        {{"Roof Guard 1", kBank.point(3.5f, r, 18), 270}, {"Roof Guard 2", kBank.point(24, r, 16), 270}});
    const std::array<Vec3, 4> loop{kBank.point(4, r, 8), kBank.point(4, r, 21), kBank.point(18, r, 21),
                                   kBank.point(18, r, 8)};
    patrollers(kit, level, buildWaypointGroup(kit, level, "Patrol Bank Roof", loop), "Roof Guard Patrol",
               {1});
}

// Level 3: guards round the market plaza; a companion fights beside the player.
void level3(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    NpcSpec companion{"Companion", {33, 0, -28}, 180, NpcSide::Companion};
    companion.followOnUse = true;
    companion.hitPoints = 200;
    buildNpc(kit, level, companion);
    watchers(kit, level,
             {{"Market Guard 1", {12, 0, -30}, 90},
              {"Market Guard 2", {48, 0, -30}, 270},
              {"Market Guard 3", {30, 0, -10}, 180},
              {"Market Guard 4", {30, 0, -50}, 0}});
}

// Level 4: into the bank: guards at the portico, in the lower hall, the vault and upstairs.
void level4(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    watchers(kit, level,
             {{"Bank Guard 1", {10, 0, 20}, 270},
              {"Bank Guard 2", {10, 0, 28}, 270},
              {"Bank Guard 3", kBank.point(6, 0, 12), 270},
              {"Bank Guard 4", kBank.point(17, 0, 10), 270},
              {"Vault Guard", kBank.point(28, 0, 12), 270},
              {"Upper Hall Guard", kBank.point(26, kBankFirstFloor, 18), 270}});
}

// Level 5: five enemies in the streets of the south-west.
void level5(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    const std::array<Vec3, 2> west{Vec3{-60, 0, -12}, Vec3{-60, 0, -50}};
    const std::array<Vec3, 2> south{Vec3{-50, 0, -60}, Vec3{-10, 0, -60}};
    patrollers(kit, level, buildWaypointGroup(kit, level, "Patrol Street West", west), "Street Patrol West",
               {1});
    patrollers(kit, level, buildWaypointGroup(kit, level, "Patrol Street South", south),
               "Street Patrol South", {2});
    watchers(kit, level,
             {{"Street Enemy 1", {-30, 0, -30}, 90},
              {"Street Enemy 2", {-30, 0, -6}, 180},
              {"Street Enemy 3", {-57, 0, -57}, 45}});
}

// The castle walkway loop: tower tops and wall middles, clear of battlements and turrets.
std::array<Vec3, 8> castleWalkway() {
    const float w = kCastleWalk;
    return {Vec3{-105.2f, w, 74.8f}, Vec3{-90, w, 70.25f},  Vec3{-74.8f, w, 74.8f},   Vec3{-70.25f, w, 90},
            Vec3{-74.8f, w, 105.2f}, Vec3{-90, w, 109.75f}, Vec3{-105.2f, w, 105.2f}, Vec3{-109.75f, w, 90}};
}

// Level 6: five enemies patrol the castle walls.
void level6(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    const auto walkway = castleWalkway();
    patrollers(kit, level, buildWaypointGroup(kit, level, "Patrol Castle Walls", walkway), "Wall Patrol",
               {1, 2, 4, 6, 8});
}

// Level 7: guards and their boss at the royal gate.
void level7(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    watchers(kit, level,
             {{"Gate Guard 1", {-95, 0, 64}, 180},
              {"Gate Guard 2", {-85, 0, 64}, 180},
              {"Gate Guard 3", {-90, 0, 70}, 180},
              {"Gate Guard 4", {-97, 0, 76}, 180},
              {"Gate Guard 5", {-83, 0, 76}, 180}});
    watchers(kit, level, {{"Boss", {-90, 0, 79}, 180}}, 250);
}

// Level 8: gangsters round the house and in it.
void level8(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    watchers(kit, level,
             {{"Gangster 1", {78, 0, -44}, 45},
              {"Gangster 2", {104, 0, -40}, 315},
              {"Gangster 3", {104, 0, -20}, 225},
              {"Gangster 4", {78, 0, -16}, 135},
              {"Gangster 5", {66, 0, -30}, 90},
              {"Gangster 6", kHouse.point(11, kHouseFirstFloor, 3), 270}});
}

// Level 9: enemies on the walls, the towers, in the courtyard and in the keep.
void level9(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    const float w = kCastleWalk;
    watchers(kit, level,
             {{"North Wall Sentry", {-90, w, 109.75f}, 180},
              {"Tower Sentry NE", {-74.8f, w, 105.2f}, 225},
              {"Tower Sentry SW", {-105.2f, w, 74.8f}, 180},
              {"East Wall Sentry", {-70.25f, w, 88}, 270},
              {"Courtyard Guard", {-104, 0, 86}, 90},
              {"Keep Guard", kKeep.point(8, 0, 8), 180}});
}

// Level 10: the final soldier among eleven in the courtyard and the keep.
void level10(CityKit& kit, Object& level, Object& /*cutScenes*/) {
    watchers(kit, level,
             {{"Castle Soldier 1", {-100, 0, 76}, 180},
              {"Castle Soldier 2", {-80, 0, 76}, 180},
              {"Castle Soldier 3", {-76, 0, 84}, 225},
              {"Castle Soldier 4", {-76, 0, 94}, 270},
              {"Castle Soldier 5", {-104, 0, 88}, 90},
              {"Castle Soldier 6", {-92, 0, 104}, 180},
              {"Castle Soldier 7", {-90, 0, 78}, 180},
              {"Castle Soldier 8", kKeep.point(4, 0, 8), 180},
              {"Castle Soldier 9", kKeep.point(12, 0, 8), 180},
              {"Castle Soldier 10", {-90, kCastleWalk, 70.25f}, 180}});
    watchers(kit, level, {{"Final Soldier", kKeep.point(8, 0, 10.5f), 180}}, 300);
}

// An arrow over every enemy of `level`: the levels whose targets are out of plain sight from the spawn
// point (on the bank's roof, inside the bank, behind the royal gate, about the castle's walls and towers).
void markTargets(CityKit& kit, Object& level) {
    for (Transform* child : level.transform().children())
        if (Object& npc = child->object(); npc.compareTag("Enemy") && npc.getComponent<NpcDamage>())
            buildTargetArrow(kit.scene(), npc);
}

// Level 6's closing cut scene: the castle from the courtyard, then a follow camera riding above a point
// that flies over the keep; its end completes the level.
Object& level6Closing(CityKit& kit, Object& cutScenes) {
    Object& root = kit.group("lvl6CutScene", &cutScenes);
    root.setActive(false);
    Object& first = shot(kit, root, "Castle Shot", {-78, 3, 78}, {-90, 6, 96}, 4, {"endCutScene"});
    // The second shot follows a point flying from the courtyard over the keep, from above and behind.
    Object& flight = kit.scene().createObject("Castle Flight", root);
    flight.transform().setPosition({-78, 4, 78});
    auto& path = flight.addComponent<PathMover>();
    path.setLoops(false);
    path.setSpeed(6);
    path.setPoints({{-90, 8, 90}, {-96, 10, 100}});
    Object& second = shot(kit, root, "Castle From Above", {-50, 40, 40}, {-90, 4, 90}, 4,
                          {"levelCompletee", "endCutScene"}, false);
    auto& follow = second.addComponent<CameraFollowRotate>();
    follow.target = flight;
    follow.offsetPosition = {26, 24, -26};
    follow.offsetPositionSpace = Space::World;
    auto& firstEnd = first.addComponent<levelEndCutscene>();
    firstEnd.currentScene = first;
    firstEnd.nextScene = second;
    auto& secondEnd = second.addComponent<levelEndCutscene>();
    secondEnd.currentScene = root;
    secondEnd.isLast = true;
    second.addComponent<SceneMessageRelay>("levelCompletee", "GamePlaymanager");
    return root;
}

// `getawayLevel`: the level whose content holds the car that stops for nobody (tagged "enemycar").
void traffic(CityKit& kit, Object& parent, Object& getawayLevel) {
    Object& group = kit.group("Traffic", &parent);
    const float l = kRing + kLane, s = kStreetStep;
    // Counter-clockwise on the outer lanes of the ring; the cross street eastwards, back by the north.
    const std::array<Vec3, 16> ring{Vec3{-l, 0, -l}, Vec3{-s, 0, -l}, Vec3{0, 0, -l}, Vec3{s, 0, -l},
                                    Vec3{l, 0, -l},  Vec3{l, 0, -s},  Vec3{l, 0, 0},  Vec3{l, 0, s},
                                    Vec3{l, 0, l},   Vec3{s, 0, l},   Vec3{0, 0, l},  Vec3{-s, 0, l},
                                    Vec3{-l, 0, l},  Vec3{-l, 0, s},  Vec3{-l, 0, 0}, Vec3{-l, 0, -s}};
    const std::array<Vec3, 12> cross{Vec3{-l, 0, -kLane}, Vec3{-s, 0, -kLane}, Vec3{0, 0, -kLane},
                                     Vec3{s, 0, -kLane},  Vec3{l, 0, -kLane},  Vec3{l, 0, s},
                                     Vec3{l, 0, l},       Vec3{s, 0, l},       Vec3{0, 0, l},
                                     Vec3{-s, 0, l},      Vec3{-l, 0, l},      Vec3{-l, 0, s}};
    Object& ringRoute = buildTrafficRoute(kit, group, std::string(kTrafficPrefix) + "Ring", ring);
    Object& crossRoute = buildTrafficRoute(kit, group, std::string(kTrafficPrefix) + "Cross", cross);
    buildTrafficCar(kit, group, "Car 1", ringRoute, 0, Surface::CarRed);
    buildTrafficCar(kit, group, "Car 2", ringRoute, 5, Surface::CarBlue);
    buildTrafficCar(kit, group, "Car 3", ringRoute, 10, Surface::CarYellow);
    buildTrafficCar(kit, group, "Car 4", crossRoute, 1, Surface::CarBlue);
    buildTrafficCar(kit, group, "Car 5", crossRoute, 7, Surface::CarRed);
    // The robbers' getaway car circles the bank's streets and halts for nobody.
    Object& getaway = buildTrafficCar(kit, getawayLevel, "Getaway Car", crossRoute, 4, Surface::Tyre);
    getaway.setTag("enemycar");
}

void civilians(CityKit& kit, Object& parent) {
    Object& group = kit.group("Civilians", &parent);
    const float o = 6; // on the pavement, clear of the lamps and the parked cars
    const std::array<Vec3, 4> east{Vec3{60 + o, 0, o}, Vec3{kRing - o, 0, o}, Vec3{kRing - o, 0, 60 - o},
                                   Vec3{60 + o, 0, 60 - o}};
    const std::array<Vec3, 4> south{Vec3{-kRing + o, 0, -kRing + o}, Vec3{-60 - o, 0, -kRing + o},
                                    Vec3{-60 - o, 0, -60 - o}, Vec3{-kRing + o, 0, -60 - o}};
    const std::array<Vec3, 4> park{Vec3{-o, 0, 60 + o}, Vec3{-o, 0, kRing - o}, Vec3{-60 + o, 0, kRing - o},
                                   Vec3{-60 + o, 0, 60 + o}};
    const struct {
        const char* route;
        std::span<const Vec3> points;
        std::vector<int> walkers;
    } walks[] = {{"East Block", east, {1, 3}}, {"South Block", south, {2}}, {"Park", park, {1, 4}}};
    int n = 1;
    for (const auto& walk : walks) {
        WaypointGroup& route =
            buildWaypointGroup(kit, group, std::string(kWalkPrefix) + walk.route, walk.points);
        for (int first : walk.walkers) {
            NpcSpec spec{"Civilian " + std::to_string(n++), route.at(first - 1)->transform().position(), 0,
                         NpcSide::Civilian};
            spec.patrol = route;
            spec.firstWaypoint = first;
            spec.hitPoints = 40;
            buildNpc(kit, group, spec);
        }
    }
}

} // namespace

CityLevels buildCityLevels(CityKit& kit) {
    CityLevels out;
    Object& registryObject = kit.scene().createObject(kNpcRegistryObjectName);
    countEnemyDeaths(registryObject.addComponent<NpcRegistry>());

    // Where each level is played, in level order: its spawn point and the builder of its content.
    struct CityLevel {
        Vec3 spawn;
        void (*build)(CityKit&, Object& level, Object& cutScenes);
    };
    const std::array<CityLevel, kLevelCount> cityLevels = {{
        {{66, 0, -95}, level1},                    // a quiet street in the south-east
        {kTower.point(6, kTowerRoof, 16), level2}, // the tall building's roof, facing the bank
        {{30, 0, -30}, level3},                    // the market plaza
        {{-12, 0, 24}, level4},                    // the square in front of the bank
        {{-6.5f, 0, -45}, level5},                 // the streets of the south-west
        {{-80, 0, 80}, level6},                    // the castle courtyard
        {{-45, 0, 62}, level7},                    // the street before the royal gate
        {{80, 0, -31}, level8},                    // the house's garden
        {{-90, 0, 58}, level9},                    // outside the royal gate
        {{-80, 0, 62}, level10},                   // outside the castle
    }};
    const Vec3 afterTutorial{-30, 0, -72}; // level 1 after its tutorial, beside the courtyard

    Object& spawns = kit.group("Spawn Points");
    int index = 0;
    for (const CityLevel& l : cityLevels)
        out.spawnPoints.emplace_back(spawnPoint(kit, spawns, index++, l.spawn));
    out.spawnPoints.emplace_back(spawnPoint(kit, spawns, index, afterTutorial));

    Object& cutScenes = kit.group("Cut Scenes");
    Object& content = kit.group("Levels");
    for (int l = 1; l <= kLevelCount; ++l) {
        Object& level = kit.group("Level" + std::to_string(l), &content);
        level.setActive(false);
        cityLevels[static_cast<std::size_t>(l - 1)].build(kit, level, cutScenes);
        if (l == 2 || l == 4 || l == 7 || l == 9) markTargets(kit, level);
        out.levels.emplace_back(level);
    }
    out.lvl6CutScene = level6Closing(kit, cutScenes);

    Object& life = kit.group("Street Life");
    traffic(kit, life, out.levels[4].deref()); // level 5, in the streets round the bank
    civilians(kit, life);
    return out;
}

void buildOpeningCutScenes(CityKit& kit, Object& canvas) {
    // Full-screen images for the opening fade and the shot changes, off until a fade runs.
    auto cover = [&](const char* name) -> Image& {
        Object& o = kit.scene().createObject(name, canvas);
        o.addComponent<RectLayout>().stretch();
        Image& image = o.addComponent<Image>();
        image.setColor({0, 0, 0, 0});
        image.setBlocksPointer(false);
        image.setEnabled(false);
        return image;
    };
    Image& openingImage = cover("screenFade");
    Image& shotImage = cover("shotFade");

    Object& root = kit.group("Opening Cut Scenes");
    Object& fadeObject = kit.scene().createObject("fadeStart", root);
    auto& opening = fadeObject.addComponent<fadeStart>();
    opening.screenFade = openingImage;
    Object& managerObject = kit.scene().createObject("cutScenesManger", root);
    auto& manager = managerObject.addComponent<cutScenesManger>();
    manager.fade = opening;
    opening.levels = manager;

    struct Shot {
        const char* name;
        Vec3 eye, at;
    };
    // The shots frame the soldiers the level placed where they stand watch: they show themselves.
    struct Opening {
        const char* name;
        Shot shots[2];
    };
    const float r = kBankRoof;
    const Opening openings[] = {
        {"Level2 Opening",
         {{"Bank Roof", {-5, 30, 10}, {30, r, 26}}, {"From The Tower", {-44, 14, 30}, {28, r + 1, 26}}}},
        {"Level3 Opening",
         {{"Market", {30, 18, 2}, {30, 0, -30}}, {"Companion", {36, 2, -24}, {33, 1.4f, -28}}}},
        {"Level7 Opening",
         {{"Royal Gate", {-90, 4, 48}, {-90, 4, 70}}, {"The Boss", {-90, 2.5f, 66}, {-90, 1.6f, 79}}}},
    };
    for (const Opening& o : openings) {
        Object& cutScene = kit.group(o.name, &root);
        cutScene.setActive(false);
        Object& first =
            shot(kit, cutScene, o.shots[0].name, o.shots[0].eye, o.shots[0].at, 4, {"endCutScene"});
        Object& second =
            shot(kit, cutScene, o.shots[1].name, o.shots[1].eye, o.shots[1].at, 4, {"endCutScene"}, false);
        // After the last shot's fade the view returns to the player and the cut scene closes.
        Object& closing = kit.scene().createObject("Closing", cutScene);
        AnimationControllerDefinition definition;
        definition.states = {{"Closing", 0.2f, false, 1, {{1, "endCutScene"}}}};
        closing.addComponent<AnimationController>(AnimationGraph::build(definition));
        auto& close = closing.addComponent<levelEndCutscene>();
        close.currentScene = cutScene;
        close.isLast = true;
        closing.setActive(false);

        Object& fades = kit.scene().createObject("Shot Fades", cutScene);
        int i = 0;
        for (Object* s : {&first, &second}) {
            auto& cam = s->addComponent<camLvl2>();
            cam.currentScene = *s;
            cam.nextScene = second;
            cam.isLast = i == 1;
            cam.loadingPanel = closing;
            auto& fade = fades.addComponent<CameraFadeBoss>();
            fade.screenFade = shotImage;
            fade.cutsceneCam = cam;
            cam.fade = fade;
            ++i;
        }
        manager.lvlCutsenes.emplace_back(cutScene);
    }
}

} // namespace gw::scenes
