// The gameplay city as the build list makes it: every place an NPC stands, patrols, drives or starts
// from lies on the navigation mesh and can be walked to from its level's spawn point, and every level
// starts with its NPCs on the mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "camera/CameraFollowRotate.h"
#include "camera/ClockAnimator.h"
#include "camera/MirrorReflection.h"
#include "common/ProgressKeys.h"
#include "frontend/MainMenuManager.h"
#include "frontend/itemSelection.h"
#include "level/ArrowPointing.h"
#include "level/GamePlaymanager.h"
#include "level/LevelsManager.h"
#include "npc/AI.h"
#include "npc/NpcInspector.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/assets/PixelImage.h"
#include "platform/assets/SpriteAtlas.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/DataFolder.h"
#include "platform/kits/ads/AdsSystem.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "scenes/BuildList.h"
#include "scenes/CityLayout.h"
#include "scenes/CityNpcs.h"
#include "scenes/LevelScripts.h"
#include "support/EngineFixture.h"
#include <nlohmann/json.hpp>

namespace gw::test {
namespace {

constexpr const char* kNoMeshLine = "NPC can't find Navmesh";

class CitySceneTest : public EngineFixture {
  protected:
    CitySceneTest() {
        // The sound service's end in an earlier test's engine must not silence this one.
        SoundManager::applicationIsQuitting = false;
        // The systems in the frame order the game makes them, the mesh cached across the tests' loads.
        engine.system<ads::AdsSystem>();
        engine.system<PhysicsSystem>();
        engine.system<NavSystem>().setCacheFolder(cacheFolder());
        engine.system<AnimationSystem>();
        engine.system<TweenSystem>();
        engine.system<AudioSystem>();
        engine.setBuildList(scenes::buildList());
    }

    static const std::string& cacheFolder() {
        static const std::string folder = freshTempDir("city-navcache");
        return folder;
    }

    void loadCity(int level) {
        settings().setInt(kLevelNo, level);
        engine.loadSceneNow(0); // the services the gameplay scene calls (ads)
        stepFrames(1);
        engine.loadSceneNow(2);
        stepFrames(1);
    }
    // Level 4 under way (its objective skipped) and the view in third person.
    void playLevel4InThirdPerson() {
        loadCity(4);
        stepSeconds(1);
        std::string error;
        ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
        engine.input().tap("view");
    }

    Object& named(std::string_view name) {
        Object* o = engine.activeScene().find(name, true);
        if (!o) throwMissingReference(std::string(name).c_str());
        return *o;
    }

    const NavMesh& mesh() {
        const NavMesh* m = engine.system<NavSystem>().mesh();
        if (!m) throwMissingReference("navigation mesh");
        return *m;
    }
};

// Everything under `root` that walks the mesh, and every waypoint of the groups and routes below it.
void collectPlaces(Object& root, std::vector<Object*>& out) {
    const std::string& name = root.name();
    const bool holdsWaypoints = name.starts_with(scenes::kPatrolPrefix) ||
                                name.starts_with(scenes::kWalkPrefix) ||
                                name.starts_with(scenes::kTrafficPrefix);
    if (holdsWaypoints)
        for (Transform* child : root.transform().children())
            out.push_back(&child->object());
    if (root.getComponent<NavAgent>()) out.push_back(&root);
    for (Transform* child : root.transform().children())
        collectPlaces(child->object(), out);
}

TEST_F(CitySceneTest, EveryPlacementLiesOnTheMeshAndIsReachableFromItsSpawnPoint) {
    loadCity(1);
    ASSERT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    const NavMesh& nav = mesh();
    std::array<Vec3, 512> corners;
    const Vec3 extent{0.5f, 2.5f, 0.5f};
    std::vector<std::string> faults;

    auto onMesh = [&](const Object& o, Vec3& at) {
        const Vec3 p = o.transform().position();
        const auto nearest = nav.nearestPoint(p, extent);
        if (!nearest || std::hypot(nearest->x - p.x, nearest->z - p.z) > 0.5f) {
            faults.push_back(o.name() + " is off the mesh");
            return false;
        }
        at = *nearest;
        return true;
    };
    auto reach = [&](Object& from, std::vector<Object*> places) {
        Vec3 start;
        if (!onMesh(from, start)) return;
        for (Object* place : places) {
            Vec3 goal;
            if (!onMesh(*place, goal)) continue;
            const NavPathResult path = nav.findPath(start, goal, corners, extent);
            const bool arrives =
                path.status == NavPathStatus::Complete && path.cornerCount > 0 &&
                distance(corners[static_cast<std::size_t>(path.cornerCount - 1)], goal) < 0.5f;
            if (!arrives) faults.push_back(place->name() + " cannot be reached from " + from.name());
        }
    };

    for (int level = 1; level <= 10; ++level) {
        std::vector<Object*> places;
        collectPlaces(named("Level" + std::to_string(level)), places);
        EXPECT_FALSE(places.empty()) << "level " << level;
        reach(named("SpawnPoint" + std::to_string(level - 1)), places);
    }
    // Level 1 goes on beside the courtyard; the traffic and the civilians are in every level.
    std::vector<Object*> level1;
    collectPlaces(named("Level1"), level1);
    reach(named("SpawnPoint10"), level1);
    std::vector<Object*> streets;
    collectPlaces(named("Street Life"), streets);
    EXPECT_GT(streets.size(), 30u);
    for (int spawn = 0; spawn <= 10; ++spawn)
        reach(named("SpawnPoint" + std::to_string(spawn)), spawn == 0 ? streets : std::vector<Object*>{});

    std::string report;
    for (const std::string& f : faults)
        report += f + "\n";
    EXPECT_TRUE(faults.empty()) << report;
}

TEST_F(CitySceneTest, EveryLevelStartsWithItsNpcsOnTheMeshAndEnoughEnemiesForTheQuota) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        log.clear();
        loadCity(level);
        stepSeconds(1);
        std::string error;
        ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
        stepSeconds(2);
        if (level == 1) {
            // The meeting and its cut scene bring the witness in.
            named("Meeting Zone").sendMessage("cutScenee");
            stepFrames(2);
            named("Meeting Cut Scene").sendMessage("tutorialShow");
            stepFrames(2);
            EXPECT_TRUE(named("jasoos").activeInHierarchy());
        }
        stepSeconds(2);
        EXPECT_FALSE(log.contains(kNoMeshLine)) << log.dump();

        LevelsManager& loader = *LevelsManager::_instance;
        Object& content = named("Level" + std::to_string(level));
        EXPECT_TRUE(content.activeInHierarchy());
        std::vector<NavAgent*> agents;
        content.getComponentsInChildren<NavAgent>(agents, true);
        int enemies = 0;
        for (NavAgent* a : agents)
            enemies += a->object().compareTag("Enemy");
        EXPECT_GE(enemies, loader.enemyLimit);
        EXPECT_GT(loader.enemyLimit, 0);
    }
}

// The npcs inspector names the clip each body shows and the gesture over it: a standing guard idles, a
// commanded companion waves its answer, a death plays a death clip from the moment of death and the body
// stays until the kit removes it.
TEST_F(CitySceneTest, TheInspectorShowsEachNpcsClipAndGesture) {
    struct Case {
        int level;
        const char* npc;
        void (*act)(Object& npc);
        const char* clips; ///< the clips it may show, between bars
        float clipTime;    ///< < 0: any
        const char* gesture;
    } cases[] = {
        {4, "Vault Guard", [](Object&) {}, "|idle|", -1, nullptr},
        {4, "Vault Guard",
         [](Object& o) { o.getComponent<NpcDamage>()->applyDamage(1000, {}, nullptr, DamageKind::Bullet); },
         "|death_a|death_b|", 0.5f, nullptr},
        {3, "Companion", [](Object& o) { o.getComponent<AI>()->CommandNPC(); }, "|idle|walk|run|", -1,
         "wave"},
    };
    std::string error;
    // The NPC of that name in the running level (level 1 has a companion of the same name).
    const auto npc = [&](const char* name) -> nlohmann::json {
        std::string line;
        EXPECT_TRUE(npcsCommand({}, line, error));
        const auto all = nlohmann::json::parse(line);
        for (const auto& n : all["npcs"])
            if (n["name"] == name && !n["AnimState"].is_null()) return n;
        return {};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.npc) + " in level " + std::to_string(c.level));
        loadCity(c.level);
        stepSeconds(1);
        ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
        stepSeconds(1);
        std::string line;
        ASSERT_TRUE(npcsCommand({}, line, error));
        const auto all = nlohmann::json::parse(line);
        for (const auto& n : all["npcs"])
            EXPECT_TRUE(n["clip"].is_string() && !n["clip"].get<std::string>().empty()) << n["name"];

        Object* o = nullptr;
        std::vector<AI*> brains;
        engine.findObjectsOfType<AI>(brains);
        for (AI* brain : brains)
            if (brain->object().name() == c.npc) o = &brain->object();
        ASSERT_TRUE(o);
        c.act(*o);
        stepSeconds(0.5f);
        const nlohmann::json shown = npc(c.npc);
        ASSERT_TRUE(shown.is_object());
        const std::string clip = shown["clip"];
        EXPECT_NE(std::string(c.clips).find("|" + clip + "|"), std::string::npos) << clip;
        if (c.clipTime >= 0) {
            EXPECT_NEAR(shown["clipTime"].get<float>(), c.clipTime, 0.05f);
        }
        if (c.gesture) {
            EXPECT_EQ(shown["gesture"], c.gesture);
            EXPECT_NEAR(shown["gestureTime"].get<float>(), 0.5f, 0.05f);
        } else {
            EXPECT_TRUE(shown["gesture"].is_null());
        }
        if (clip.starts_with("death")) {
            stepSeconds(5);
            EXPECT_TRUE(o->activeInHierarchy()); // still lying there
            EXPECT_EQ(npc(c.npc)["clip"], clip);
        }
    }
}

TEST_F(CitySceneTest, ArrowsMarkTheObjectivesOnlyWhileTheyAreOpen) {
    // Active arrows in the level's content, after the objective panel and a second of play.
    auto arrows = [&](int level) {
        std::vector<ArrowPointing*> found;
        named("Level" + std::to_string(level)).getComponentsInChildren<ArrowPointing>(found, false);
        return found;
    };
    auto start = [&](int level) {
        loadCity(level);
        stepSeconds(1);
        std::string error;
        ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
        stepSeconds(2);
    };
    const struct {
        int level;
        std::size_t arrows; // one over each enemy; the courtyard on level 1; none where the way is plain
    } cases[] = {{1, 1}, {2, 3}, {3, 0}, {4, 6}, {7, 6}, {9, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        start(c.level);
        const std::vector<ArrowPointing*> shown = arrows(c.level);
        EXPECT_EQ(shown.size(), c.arrows);
        for (ArrowPointing* a : shown)
            EXPECT_GE(a->pt, 1) << "dropped into place";
        if (c.level == 2) {
            // The target's arrow goes with it; the others stay.
            Object& guard = named("Roof Guard 1");
            require(guard.getComponent<NpcDamage>()).applyDamage(1000, {}, nullptr, DamageKind::Bullet);
            stepFrames(2);
            EXPECT_EQ(arrows(2).size(), 2u);
            EXPECT_FALSE(guard.getComponentInChildren<ArrowPointing>(false));
            const Vec3 over = require(named("Roof Guard 2").getComponentInChildren<ArrowPointing>(false))
                                  .transform()
                                  .position();
            EXPECT_NEAR(over.y - named("Roof Guard 2").transform().position().y, scenes::kArrowOverHead,
                        0.1f);
        }
    }
    // Level 1's courtyard arrow goes once the meeting has happened.
    start(1);
    named("Meeting Zone").sendMessage("cutScenee");
    stepFrames(2);
    named("Meeting Cut Scene").sendMessage("tutorialShow");
    stepFrames(2);
    EXPECT_TRUE(arrows(1).empty());
}

TEST_F(CitySceneTest, LevelFiveHasAGetawayCarThatDrivesAndTheRigASilencedWeapon) {
    loadCity(5);
    stepSeconds(1);
    std::string error;
    ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
    Object& car = named("Getaway Car");
    EXPECT_TRUE(car.compareTag("enemycar"));
    EXPECT_TRUE(car.transform().isChildOf(named("Level5").transform()));
    stepSeconds(1);
    const Vec3 from = car.transform().position();
    stepSeconds(3);
    EXPECT_GT(distance(car.transform().position(), from), 5.0f) << "it drives";

    int silenced = 0;
    std::vector<Weapon*> weapons;
    engine.findObjectsOfType<Weapon>(weapons, true);
    for (const Weapon* w : weapons)
        silenced += w->silenced;
    EXPECT_EQ(silenced, 1) << "one weapon of the rig";
}

TEST_F(CitySceneTest, ThirdPersonShowsThePlayersBodyReloadingWithTheWeaponAndFirstPersonHidesIt) {
    loadCity(4);
    stepSeconds(1);
    std::string error;
    ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
    stepSeconds(1);
    Object& body = named("PlayerBody");
    ASSERT_TRUE(body.transform().isChildOf(named("Player").transform()));
    EXPECT_FALSE(body.activeSelf()) << "first person";
    engine.input().tap("view");
    stepSeconds(1);
    EXPECT_TRUE(body.activeSelf()) << "third person";
    // It reloads with the weapon in hand.
    const auto* skin = body.getComponent<SkinnedMeshRenderer>();
    EXPECT_TRUE(skin->gesture().clip.empty());
    engine.input().tap("fire");
    stepSeconds(0.5f);
    engine.input().tap("reload");
    stepSeconds(0.5f);
    EXPECT_TRUE(skin->gesture().clip.ends_with("reload")) << skin->gesture().clip; // the pistol has its own
    engine.input().tap("view");
    stepSeconds(1.5f);
    EXPECT_FALSE(body.activeSelf());
}

// The body holds the pistol in one hand, aims it with both and reloads it (its own clips); the long guns
// as the rifle.
TEST_F(CitySceneTest, ThePlayersBodyHoldsThePistolWithItsOwnClips) {
    playLevel4InThirdPerson();
    auto& inventory = *named("Weapon Holder").getComponent<WeaponInventory>();
    const auto& skin = *named("PlayerBody").getComponent<SkinnedMeshRenderer>();
    int tried = 0;
    for (int slot = 0; slot < 4; ++slot) {
        inventory.setOwned(slot, true);
        ASSERT_TRUE(inventory.selectWeapon(slot));
        stepSeconds(1);
        SCOPED_TRACE(inventory.current().displayName);
        const bool pistol = inventory.current().displayName == "Pistol";
        tried += pistol;
        EXPECT_EQ(skin.playing().clip, pistol ? "pistol_idle" : "idle");
        engine.input().press("aim");
        stepSeconds(0.5f);
        EXPECT_EQ(skin.playing().clip, pistol ? "pistol_aim" : "aim");
        engine.input().release("aim");
        engine.input().tap("fire");
        stepSeconds(0.5f);
        engine.input().tap("reload");
        stepSeconds(0.5f);
        EXPECT_EQ(skin.gesture().clip, pistol ? "pistol_reload" : "reload");
    }
    EXPECT_EQ(tried, 1);
}

// A headless fight loads no model and poses nobody: shots, flashes and tracers leave from the gameplay
// points, and nothing else reads a socket. (Passes are not recorded, as in the headless game.)
TEST_F(CitySceneTest, AHeadlessFightAsksForNoModel) {
    engine.system<RenderSystem>().setRecordWithoutBackend(false);
    loadCity(4);
    stepSeconds(1);
    std::string error;
    ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
    const auto& inventory = *named("Weapon Holder").getComponent<WeaponInventory>();
    const int shotsBefore = inventory.current().shotsFired;
    for (int i = 0; i < 40; ++i) {
        engine.input().tap("fire");
        stepSeconds(0.25f);
    }
    EXPECT_GT(inventory.current().shotsFired, shotsBefore);
    std::vector<SkinnedMeshRenderer*> models;
    for (const auto& object : engine.activeScene().objects())
        object->getComponents(models);
    ASSERT_GT(models.size(), 20u);
    for (const SkinnedMeshRenderer* m : models)
        EXPECT_FALSE(m->modelRequested()) << m->object().name() << " " << m->modelPath();
}

// The third-person body holds the current weapon's model by its grip in the right hand (the others'
// are not drawn), and the model's eye sits where the game's eye is.
TEST_F(CitySceneTest, ThePlayersBodyHoldsTheCurrentWeaponAndHasItsEyeAtTheViewsHeight) {
    playLevel4InThirdPerson();
    stepSeconds(1);
    const auto& body = *named("PlayerBody").getComponent<SkinnedMeshRenderer>();
    const auto& inventory = *named("Weapon Holder").getComponent<WeaponInventory>();
    int held = 0;
    for (const auto& weapon : inventory.weaponOrder) {
        const Object& look = weapon->object().transform().find("Weapon Look")->object();
        const auto& model = *look.getComponent<SkinnedMeshRenderer>();
        SCOPED_TRACE(weapon->displayName);
        Mat4 place, hand, grip;
        if (weapon.get() != inventory.currentWeapon.get()) {
            EXPECT_FALSE(model.isActiveAndEnabled());
            continue;
        }
        ++held;
        ASSERT_TRUE(model.placeForDrawing(place));
        ASSERT_TRUE(body.socketWorld("weapon", hand));
        ASSERT_TRUE(model.socketWorld("grip", grip));
        EXPECT_LT(distance(grip.transformPoint({}), hand.transformPoint({})), 1e-3f);
    }
    EXPECT_EQ(held, 1);
    Mat4 eye;
    ASSERT_TRUE(body.socketAtRest("eye", eye));
    const Object& player = named("Player");
    const float eyeHeight =
        (body.transform().localToWorld() * eye).transformPoint({}).y - player.transform().position().y;
    EXPECT_NEAR(eyeHeight, player.getComponent<PlayerWalker>()->midPos, 0.05f);
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(CitySceneTest, OpeningCutScenesPlayTheirShotsAndHandTheViewBack) {
    const struct {
        int level;
        const char* cutScene;
    } cases[] = {{2, "Level2 Opening"}, {3, "Level3 Opening"}, {7, "Level7 Opening"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cutScene);
        loadCity(c.level);
        stepSeconds(4); // the opening fade takes 2.5 s
        EXPECT_TRUE(named(c.cutScene).activeInHierarchy());
        stepSeconds(12); // two 4 s shots, their fades and the closing
        EXPECT_FALSE(named(c.cutScene).activeInHierarchy());
    }
    // Other levels get none.
    loadCity(5);
    stepSeconds(8);
    for (const auto& c : cases)
        EXPECT_FALSE(named(c.cutScene).activeInHierarchy());
}

// Level 3 opens on the market, where a guard has the player in sight from the start. While its shots
// hold the view the player reads no input, the playing HUD is hidden and the guard holds his fire; the
// clock runs on as in play. Once the view is back all of it returns, the guard's fire too.
TEST_F(CitySceneTest, AnOpeningCutSceneHoldsThePlayerHidesThePlayingHudAndHoldsTheSoldiersFire) {
    loadCity(3);
    stepSeconds(1);
    std::string error;
    ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
    stepSeconds(3); // the opening fade takes 2.5 s
    ASSERT_TRUE(named("Level3 Opening").activeInHierarchy());
    const auto* player = named("Player").getComponent<ShooterPlayer>();
    const auto* input = named("Player").getComponent<PlayerInput>();
    const Weapon* weapon = player->inventory()->currentWeapon.get();
    const int shots = weapon->shotsFired;
    const std::string clock = named("timer").getComponent<Text>()->text();
    for (int i = 0; i < 80 && named("Level3 Opening").activeInHierarchy(); ++i) {
        EXPECT_TRUE(input->held);
        EXPECT_FALSE(named("timerPanal").activeInHierarchy());
        EXPECT_FALSE(named("minimapTarget").activeInHierarchy());
        engine.input().tap("fire");
        stepSeconds(0.25f);
    }
    EXPECT_FALSE(named("Level3 Opening").activeInHierarchy());
    EXPECT_EQ(weapon->shotsFired, shots);
    EXPECT_EQ(player->hitsTaken, 0) << "shot at while the cut scene held the view";
    EXPECT_NE(named("timer").getComponent<Text>()->text(), clock) << "the clock runs on";

    stepFrames(2);
    EXPECT_FALSE(input->held);
    EXPECT_TRUE(named("timerPanal").activeInHierarchy());
    EXPECT_TRUE(named("minimapTarget").activeInHierarchy());
    engine.input().tap("fire");
    stepFrames(2);
    EXPECT_EQ(weapon->shotsFired, shots + 1);
    stepSeconds(6);
    EXPECT_GT(player->hitsTaken, 0) << "the guard fires once the view is back";
}

TEST_F(CitySceneTest, LevelSixClosingCutSceneCompletesTheLevel) {
    loadCity(6);
    stepSeconds(1);
    std::string error;
    ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
    for (int kill = 0; kill < 4; ++kill)
        GamePlaymanager::_instance->checkEnemyTotalDeath();
    stepSeconds(4);
    EXPECT_TRUE(named("lvl6CutScene").activeInHierarchy());
    EXPECT_FALSE(log.contains("complete"));
    stepSeconds(30); // two shots, then the completion's near stop eases off
    EXPECT_FALSE(named("lvl6CutScene").activeInHierarchy());
    EXPECT_TRUE(log.contains("complete")) << log.dump();
}

// A sprite the scenes name that no atlas holds would be drawn as a checker pattern.
TEST_F(CitySceneTest, EverySpriteTheScenesNameIsInTheGameAtlases) {
    std::vector<std::string> held;
    for (const char* index : {"sprites/ui.json", "sprites/effects.json"}) {
        const auto atlas = loadSpriteAtlas(assetPath(index));
        ASSERT_TRUE(atlas) << index;
        for (const auto& [name, rect] : atlas->index.sprites)
            held.push_back(name);
    }
    std::vector<std::string> named;
    const auto collect = [&] {
        std::vector<Image*> images;
        engine.findObjectsOfType(images, true);
        for (const Image* image : images)
            for (const std::string& name : {image->sprite(), image->overrideSprite()})
                named.push_back(name);
        std::vector<MainMenuManager*> menus;
        engine.findObjectsOfType(menus, true);
        for (const MainMenuManager* m : menus)
            named.insert(named.end(), {m->MusicButtonEnable, m->MusicButtonDisable, m->EffectButtonEnable,
                                       m->EffectButtonDisable});
        std::vector<itemSelection*> selectors;
        engine.findObjectsOfType(selectors, true);
        for (const itemSelection* s : selectors)
            named.insert(named.end(), s->itemList.begin(), s->itemList.end());
    };
    for (int scene : {0, 1}) {
        engine.loadSceneNow(scene);
        stepFrames(1);
        collect();
    }
    loadCity(1);
    collect();
    EXPECT_GT(named.size(), 10u);
    for (const std::string& name : named)
        if (!name.empty()) {
            EXPECT_NE(std::find(held.begin(), held.end(), name), held.end()) << name;
        }
}

// The open ground a player looks over (roads, pavements, squares, lawns: large planes at street level)
// is mid-toned, so the midday sun does not wash it out to white under the tone map: its picture,
// tinted, averages at most 0.35 in linear light. A square paved in white marble read as blank white.
TEST_F(CitySceneTest, TheOpenGroundIsMidTonedSoTheSunDoesNotWashItOut) {
    loadCity(4);
    std::map<std::string, float> luminance; // per texture, the mean of its linear light
    const auto meanOf = [&](const std::string& path) {
        auto [it, fresh] = luminance.try_emplace(path, 0.0f);
        if (!fresh) return it->second;
        const auto image = loadPng(assetPath(path));
        if (!image) return it->second = -1;
        double sum = 0;
        for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
            const auto linear = [&](int c) { return std::pow(image->rgba[i + c] / 255.0, 2.0); };
            sum += 0.2126 * linear(0) + 0.7152 * linear(1) + 0.0722 * linear(2);
        }
        return it->second = static_cast<float>(sum / (image->rgba.size() / 4));
    };
    std::vector<Renderer*> renderers;
    engine.findObjectsOfType(renderers, true);
    int grounds = 0;
    for (const Renderer* r : renderers) {
        const Mesh& mesh = r->mesh();
        const Vec3 at = r->transform().position();
        if (mesh.kind != PrimitiveKind::Plane || at.y > 0.2f || mesh.size.x * mesh.size.z < 100) continue;
        const Material* material = r->sharedMaterial();
        ASSERT_NE(material, nullptr) << r->object().name();
        const auto picture = std::dynamic_pointer_cast<ImageTexture>(material->getTexture("_MainTex"));
        if (!picture) continue;
        const Color tint = material->getColor("_Color");
        const float tinted =
            meanOf(picture->assetPath()) *
            (0.2126f * tint.r * tint.r + 0.7152f * tint.g * tint.g + 0.0722f * tint.b * tint.b);
        EXPECT_LE(tinted, 0.35f) << r->object().name() << " in " << material->name();
        EXPECT_GT(tinted, 0.0f) << picture->assetPath() << " cannot be read";
        ++grounds;
    }
    EXPECT_GT(grounds, 10) << "roads, pavements, the square, the courtyard, lawns";
}

// The city shows what the game builds: a clock over the square whose hands turn, a mirror facing the
// house's door, and a follow camera in level 6's closing cut scene that keeps its distance from what it
// follows and looks at it.
TEST_F(CitySceneTest, TheClockTheMirrorAndTheFollowCameraStandWhereAPlayerMeetsThem) {
    loadCity(6);
    const ClockAnimator* clock = engine.findObjectOfType<ClockAnimator>(true);
    ASSERT_NE(clock, nullptr);
    const Transform& face = clock->transform();
    EXPECT_NEAR(face.position().x, scenes::city::kTower.max.x, 0.2f); // on the building's east face
    EXPECT_NEAR(face.forward().x, 1, 1e-3f);                          // turned to the square
    stepFrames(2);
    const Vec3 minute = clock->minutes->transform().up(), hour = clock->hours->transform().up();
    EXPECT_GT(std::abs(minute.y) + std::abs(minute.z), 0.5f); // the hands lie in the face's plane
    EXPECT_NEAR(minute.x, 0, 1e-3f);
    EXPECT_NEAR(hour.x, 0, 1e-3f);

    const MirrorReflection* mirror = engine.findObjectOfType<MirrorReflection>(true);
    ASSERT_NE(mirror, nullptr);
    const Vec3 m = mirror->transform().position();
    EXPECT_GT(m.x, scenes::city::kHouse.min.x);
    EXPECT_LT(m.x, scenes::city::kHouse.max.x);
    EXPECT_NEAR(mirror->transform().up().x, -1, 1e-3f); // facing the door in the west wall
    ASSERT_NE(mirror->object().getComponent<Renderer>(), nullptr);

    CameraFollowRotate* follow = engine.findObjectOfType<CameraFollowRotate>(true);
    ASSERT_NE(follow, nullptr);
    ASSERT_TRUE(follow->target.get());
    follow->Refresh();
    const Vec3 eye = follow->transform().position(), at = follow->target->transform().position();
    EXPECT_NEAR(distance(eye, at), follow->offsetPosition.length(), 1e-3f);
    EXPECT_GT(dot(follow->transform().forward(), (at - eye).normalized()), 0.999f);
}

} // namespace
} // namespace gw::test
