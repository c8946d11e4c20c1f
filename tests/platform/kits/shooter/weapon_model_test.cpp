#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/kits/shooter/PlayerAiming.h"
#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponModel.h"
#include "platform/kits/shooter/player_test_scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gw::test {
namespace {

// The game's camera stands behind this link; here the view is switched by hand.
class ViewSwitch : public Behaviour, public PlayerCameraLink {
  public:
    const char* typeName() const override { return "ViewSwitch"; }
    // Flipped by the test between its cases; thirdPersonView passes it on.
    bool third = false;
    void playerMovedInstantly(Vec3) override {}
    bool thirdPersonView() const override { return third; }
    void attachCharacterModel(Object&, CharacterModel&, bool) override {}
    Handle<Object> followedPlayer() const override { return {}; }
    Handle<Object> playerWeapons() const override { return {}; }
};

class WeaponModels : public PlayerYard {
  protected:
    Object& model(int slot) {
        Object* m =
            rig.weapons[static_cast<std::size_t>(slot)]->object().getComponent<WeaponModel>()->model.get();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // The stand-in's primitive parts (the layout the view was made for), without the models' renderers.
    std::vector<Renderer*> parts(int slot) {
        std::vector<Renderer*> all, out;
        model(slot).getComponentsInChildren(all, true);
        for (Renderer* r : all)
            if (!dynamic_cast<SkinnedMeshRenderer*>(r)) out.push_back(r);
        return out;
    }
    void select(int slot) {
        // In a helper ASSERT leaves only the helper, and the calling test goes on. The two frames
        // let the switch reach the models.
        ASSERT_TRUE(inventory().selectWeapon(slot));
        stepFrames(2);
    }
};

TEST_F(WeaponModels, EachWeaponShowsItsOwnModelWholeAndInViewFromHipAndAim) {
    stepFrames(1);
    const PlayerAiming& aiming = *rig.player->getComponent<PlayerAiming>();
    // Half the vertical view angle as a slope: a point z ahead is on screen while its height is
    // under z * tanHalf. At 60 degrees, for example, that is 0.577 m up or down at 1 m. The width
    // gets the same slope times 16 / 9.
    const float tanHalf = std::tan(aiming.defaultFov * 0.5f * 3.14159265f / 180.0f);
    std::vector<std::vector<std::pair<PrimitiveKind, Vec3>>> looks;
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(rig.weapons[static_cast<std::size_t>(slot)]->displayName);
        select(slot);
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(model(other).activeInHierarchy(), other == slot);
        const std::vector<Renderer*> renderers = parts(slot);
        ASSERT_GE(renderers.size(), 2u);
        // A look is the parts' shapes and sizes in order, without their places or materials; no
        // two weapons may share one.
        std::vector<std::pair<PrimitiveKind, Vec3>> look;
        for (const Renderer* r : renderers)
            look.emplace_back(r->mesh().kind, r->mesh().size);
        for (const auto& earlier : looks)
            EXPECT_NE(look, earlier);
        looks.push_back(look);

        for (Vec3 holderAt : {aiming.hipPosition, aiming.aimPosition}) {
            // The holder is put in place by hand and no frame is stepped before the checks, so the
            // aiming does not get to move it again.
            rig.weaponHolder->transform().setLocalPosition(holderAt);
            float frontZ = -1;
            Vec3 front;
            for (const Renderer* r : renderers) {
                const Vec3 p = rig.camera->transform().inverseTransformPoint(r->transform().position());
                const Vec3 s = r->mesh().size;
                // Half the box's diagonal is the farthest a corner can be from the centre, however
                // the part is turned. A cube part of 0.05 by 0.05 by 0.2 m has a reach of 0.106 m,
                // so its centre must lie at least that far beyond the near plane.
                const float reach = 0.5f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
                EXPECT_GT(p.z - reach, kWeaponModelNearPlane) << "a part crosses the near plane";
                // The part whose centre is farthest ahead stands for the muzzle.
                if (p.z > frontZ) frontZ = p.z, front = p;
            }
            // The muzzle end is on screen (16:9).
            EXPECT_LT(std::abs(front.y), front.z * tanHalf);
            EXPECT_LT(std::abs(front.x), front.z * tanHalf * 16.0f / 9.0f);
        }
    }
}

// The same for the models the arms hold at rest: every vertex beyond the near plane, the muzzle on
// screen, and the arms' elbows (where their forearms end) below the view's bottom edge.
TEST_F(WeaponModels, TheModelsInTheArmsStayWholeAndInViewWithTheElbowsOutOfSight) {
    stepFrames(1);
    const PlayerAiming& aiming = *rig.player->getComponent<PlayerAiming>();
    const float tanHalf = std::tan(aiming.defaultFov * 0.5f * 3.14159265f / 180.0f);
    const Transform& eye = rig.camera->transform();
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(rig.weapons[static_cast<std::size_t>(slot)]->displayName);
        select(slot);
        stepSeconds(1); // drawn: the arms at rest
        const WeaponModel& view =
            *rig.weapons[static_cast<std::size_t>(slot)]->object().getComponent<WeaponModel>();
        const ModelAsset* model = view.shown->model();
        ASSERT_NE(model, nullptr) << log.dump();
        for (Vec3 holderAt : {aiming.hipPosition, aiming.aimPosition}) {
            rig.weaponHolder->transform().setLocalPosition(holderAt);
            Mat4 place, muzzle, elbow;
            // Asked for after the holder was moved, so that the matrix has the new place. It takes
            // the model's vertices to the world, and the eye's inverse takes them on to view
            // space, where z is the distance ahead.
            ASSERT_TRUE(view.shown->placeForDrawing(place));
            float nearest = 1e9f;
            for (const SkinnedVertex& v : model->vertices)
                nearest = std::min(nearest, eye.inverseTransformPoint(place.transformPoint(v.position)).z);
            EXPECT_GT(nearest, kWeaponModelNearPlane) << "the weapon crosses the near plane";
            ASSERT_TRUE(view.shown->socketWorld("muzzle", muzzle));
            const Vec3 m = eye.inverseTransformPoint(muzzle.transformPoint({}));
            EXPECT_LT(std::abs(m.y), m.z * tanHalf);
            EXPECT_LT(std::abs(m.x), m.z * tanHalf * 16.0f / 9.0f);
            // The elbows are checked from the hip only. Below the bottom edge means lower than -z
            // * tanHalf: with a slope of 0.5, an elbow 0.3 m ahead must be more than 0.15 m down.
            if (holderAt == aiming.hipPosition)
                for (const char* bone : {"elbow.R", "elbow.L"}) {
                    ASSERT_TRUE(view.arms->socketWorld(bone, elbow));
                    const Vec3 e = eye.inverseTransformPoint(elbow.transformPoint({}));
                    EXPECT_LT(e.y, -e.z * tanHalf) << bone << " shows";
                }
        }
    }
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(WeaponModels, TheModelHidesInThirdPersonAndThroughTheScopeOnly) {
    ViewSwitch& view = rig.camera->addComponent<ViewSwitch>();
    stepFrames(1); // the loadout takes its first weapon
    struct Case {
        int slot;
        bool third, aim, shown;
    } const cases[] = {
        {4, false, false, true}, {4, true, false, false}, {4, false, true, false},
        {1, false, true, true},  {1, true, true, false},  {1, false, false, true},
    };
    // Slot 4 is the one with the scope: aiming hides its model, while slot 1 stays in view when
    // aimed. Third person hides either. The rows share one player, so the aim key is pressed or
    // released in each.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " third " << c.third << " aim " << c.aim);
        view.third = c.third;
        if (c.aim)
            input().press("aim");
        else
            input().release("aim");
        select(c.slot);
        // Makes sure the aim was taken, so that the model is hidden or shown for the reason the
        // row names.
        EXPECT_EQ(player().zoomed, c.aim);
        EXPECT_EQ(model(c.slot).activeInHierarchy(), c.shown);
    }
}

// The arms in view play the weapon's state: drawn after a switch (from below), the kick of each shot
// until the next may go (back), the reload while it lasts (dipped), idle otherwise.
TEST_F(WeaponModels, TheArmsFollowTheWeaponsState) {
    stepFrames(1);
    // Looks up the current weapon at each call, so the same lambda serves before and after a
    // switch.
    const auto state = [&] {
        CharacterCues cues;
        inventory().current().object().getComponent<WeaponModel>()->armsCues(cues);
        return std::pair{std::string(cues.state), cues.stateTime};
    };
    // Where the arms hold the weapon's grip, in the holder's space (the arms' clips played).
    const auto grip = [&] {
        const WeaponModel& view = *inventory().current().object().getComponent<WeaponModel>();
        Mat4 hand;
        EXPECT_TRUE(view.arms->socketWorld("weapon", hand)) << log.dump();
        return rig.weaponHolder->transform().inverseTransformPoint(hand.transformPoint({}));
    };
    // Frames as a window draws them: the arms posed in each, so cross-fades run as on screen.
    const auto watch = [&](float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            stepFrames(1);
            grip();
        }
    };
    // The rifle is the first weapon already; going to slot 0 and back makes a real switch to
    // watch.
    select(0);
    stepSeconds(1);
    select(1);
    Weapon& rifle = inventory().current();
    EXPECT_EQ(state().first, "Switch");
    EXPECT_LT(state().second, 0.1f);
    watch(0.05f);
    // Taken while the weapon is still on its way up, to be compared with the rest position once
    // the ready time is over.
    const Vec3 drawing = grip();
    watch(rifle.readyTime + 0.2f);
    EXPECT_EQ(state().first, "Idle");
    const Vec3 rest = grip();
    EXPECT_LT(drawing.y, rest.y - 0.15f) << "it comes up from below the view";
    EXPECT_LT(rest.length(), 0.02f) << "at rest the grip is at the holder";
    // One frame of the key gives one shot even from an automatic weapon, as the next is due only
    // 0.1 s later.
    input().press("fire");
    stepFrames(1);
    input().release("fire");
    EXPECT_EQ(state().first, "Fire");
    // fireRate is the time between shots in seconds, so the state must be younger than that while
    // the shot plays.
    EXPECT_LT(state().second, rifle.fireRate);
    // This steps two frames, early enough to catch the kick before the arms go idle. In the
    // holder's space +z is forward, so back is a smaller z.
    watch(0.03f);
    EXPECT_LT(grip().z, rest.z - 0.01f) << "the kick throws it back";
    watch(rifle.fireRate + 0.05f);
    EXPECT_EQ(state().first, "Idle");
    // Started by hand with one round gone from the magazine; the state's time then counts from the
    // start of the reload.
    rifle.startReload();
    watch(0.5f);
    EXPECT_EQ(state().first, "Reload");
    EXPECT_NEAR(state().second, 0.5f, 0.05f);
    EXPECT_LT(grip().y, rest.y - 0.03f) << "the weapon dips to be reloaded";
    // Half a second has gone already, so a full reload time more passes the end.
    stepSeconds(rifle.reloadTime);
    EXPECT_EQ(state().first, "Idle");
}

TEST_F(WeaponModels, APartNamingAMissingMaterialIsLeftOutWithAnError) {
    Object& gun = create("Gun");
    // The second part asks for material index 3 where the list below holds one. The cube before it
    // must still be built.
    const WeaponPart parts[] = {
        {PrimitiveKind::Cube, {0, 0, 0.1f}, {0.05f, 0.05f, 0.2f}, {}, 0},
        {PrimitiveKind::Cylinder, {0, 0, 0.3f}, {0.02f, 0.2f, 0.02f}, {90, 0, 0}, 3},
    };
    const MaterialPtr materials[] = {std::make_shared<Material>("Standard")};
    WeaponModel& built = buildWeaponModel(gun, {"weapons/gun.gltf", "gun", parts}, materials);
    std::vector<Renderer*> renderers;
    built.model->getComponentsInChildren(renderers, true);
    std::erase_if(renderers, [](Renderer* r) { return dynamic_cast<SkinnedMeshRenderer*>(r) != nullptr; });
    ASSERT_EQ(renderers.size(), 1u);
    // Compared by address: the part uses the caller's material itself, not a copy.
    EXPECT_EQ(renderers.front()->sharedMaterial(), materials[0].get());
    // The whole list is compared, so a further error would fail the test too. The message counts
    // parts from 1 but gives the material's index as written: the second part is part 2, and 3 of
    // 1 is index 3 in a list of one.
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{
                  "WeaponModel: part 2 of the stand-in for weapons/gun.gltf names material 3 of 1"});
}

} // namespace
} // namespace gw::test
