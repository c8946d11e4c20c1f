// Renderers drawn on another model's socket (a weapon in a hand, a flash on its muzzle) and stand-ins
// drawn only while the model they stand for cannot be loaded: where the drawing puts them, and that
// nothing of it moves a transform.
#include <gtest/gtest.h>

#include "platform/core/DataFolder.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

Vec3 origin(const Mat4& m) { return m.transformPoint({0, 0, 0}); }

class AttachedRendererTest : public test::EngineFixture {
  protected:
    SkinnedMeshRenderer& skinned(const char* name, const char* model, const char* clip,
                                 Object* parent = nullptr) {
        auto clips = std::make_shared<CharacterClipSet>();
        clips->otherwise = {"", clip};
        Object& o = parent ? engine.activeScene().createObject(name, *parent) : create(name);
        auto& r = o.addComponent<SkinnedMeshRenderer>(model, clips);
        r.setSharedMaterial(std::make_shared<Material>("Standard"));
        return r;
    }
    Renderer& cube(const char* name) {
        Renderer& r = create(name).addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cube));
        r.setSharedMaterial(std::make_shared<Material>("Standard"));
        return r;
    }
};

TEST_F(AttachedRendererTest, AWeaponIsDrawnInTheHandByItsGripAndItsFlashOnItsMuzzle) {
    SkinnedMeshRenderer& body = skinned("Soldier", "characters/soldier_guard.gltf", "aim");
    body.transform().setPosition({5, 0, -2});
    body.transform().setEulerAngles({0, 90, 0}); // facing +x
    SkinnedMeshRenderer& rifle = skinned("Rifle", "weapons/rifle.gltf", "", &body.object());
    rifle.attachTo(body, "weapon", "grip");
    Renderer& flash = cube("Flash");
    flash.attachTo(rifle, "muzzle");
    const Vec3 flashAt{1, 2, 3};
    flash.transform().setPosition(flashAt);

    Mat4 hand, grip, muzzle, place;
    ASSERT_TRUE(body.socketWorld("weapon", hand)) << log.dump();
    ASSERT_TRUE(rifle.socketWorld("grip", grip));
    EXPECT_LT(distance(origin(grip), origin(hand)), 1e-4f);
    // The aim holds it level, pointing where the soldier faces, well ahead of the hand.
    ASSERT_TRUE(rifle.socketWorld("muzzle", muzzle));
    const Vec3 along = origin(muzzle) - origin(grip);
    EXPECT_GT(along.x, 0.5f);
    EXPECT_LT(std::abs(along.y), 0.15f);
    ASSERT_TRUE(flash.placeForDrawing(place));
    EXPECT_LT(distance(origin(place), origin(muzzle)), 1e-4f);
    // Only drawn: the transforms stay where the game put them.
    EXPECT_EQ(flash.transform().position(), flashAt);
    EXPECT_EQ(rifle.transform().localPosition(), Vec3{});

    // While the body is not drawn, neither is what it holds.
    body.setEnabled(false);
    EXPECT_FALSE(rifle.placeForDrawing(place));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(AttachedRendererTest, WithoutTheHoldersModelOrItsOwnTheFallbacksShow) {
    struct Case {
        const char* holderModel;
        const char* ownModel;
        bool atOwnTransform; ///< what the attachment asks for without the holder's socket
        bool drawn, onSocket, standInDrawn;
    } const cases[] = {
        {"weapons/arms.gltf", "weapons/rifle.gltf", true, true, true, false},
        {"weapons/arms.gltf", "weapons/missing.gltf", true, true, true, true},
        {"weapons/gone.gltf", "weapons/rifle.gltf", true, true, false, false},
        {"weapons/gone.gltf", "weapons/rifle.gltf", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holderModel) + " holds " + c.ownModel);
        SkinnedMeshRenderer& arms = skinned("Arms", c.holderModel, "rifle_idle");
        SkinnedMeshRenderer& gun = skinned("Gun", c.ownModel, "");
        gun.attachTo(arms, "weapon", "grip", {}, c.atOwnTransform);
        gun.transform().setPosition({0, 0, 7});
        Renderer& standIn = cube("Stand-in");
        standIn.setStandInFor(gun);
        standIn.attachTo(arms, "weapon", {}, Mat4::translation({0, 0, 0.2f}));

        Mat4 place, hand;
        EXPECT_EQ(gun.placeForDrawing(place), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(distance(origin(place), Vec3{0, 0, 7}) > 1, c.onSocket);
        }
        EXPECT_EQ(standIn.placeForDrawing(place), c.standInDrawn);
        if (c.standInDrawn) {
            ASSERT_TRUE(arms.socketWorld("weapon", hand));
            EXPECT_LT(distance(origin(place), hand.transformPoint({0, 0, 0.2f})), 1e-4f);
        }
        engine.destroy(arms.object());
        engine.destroy(gun.object());
        engine.destroy(standIn.object());
        stepFrames(1);
    }
    // Each missing file is named once.
    EXPECT_EQ(log.errors().size(), 2u) << log.dump();
    EXPECT_TRUE(log.contains("missing.gltf"));
    EXPECT_TRUE(log.contains("gone.gltf"));
}

} // namespace
} // namespace gw
