// World and local poses through a hierarchy.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace gw {
namespace {

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public test::EngineFixture {};

TEST_F(TransformTest, ChildWorldPoseComposesParentTRS) {
    Object& parent = create("P");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setRotation(Quat::euler(0, 90, 0)); // forward becomes +X
    parent.transform().setLocalScale({2, 2, 2});
    Object& child = scene->createObject("C", parent);
    child.transform().setLocalPosition({0, 0, 1});
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    expectNear(child.transform().localToWorld().transformPoint({0, 0, 0}), {12, 0, 0});
    child.transform().setPosition({10, 4, 0});
    expectNear(child.transform().localPosition(), {0, 2, 0});
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalValues) {
    Object& a = create("A");
    a.transform().setPosition({5, 0, 0});
    Object& b = create("B");
    b.transform().setPosition({1, 1, 1});
    b.transform().setParent(&a.transform());
    expectNear(b.transform().position(), {1, 1, 1});
    expectNear(b.transform().localPosition(), {-4, 1, 1});
    b.transform().setParent(nullptr, false);
    expectNear(b.transform().position(), {-4, 1, 1});
    // A parent cannot become its own descendant's child.
    b.transform().setParent(&a.transform());
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndPathsFind) {
    Object& root = create("Root");
    for (const char* n : {"0", "1", "2"})
        scene->createObject(n, root);
    Object& deep = scene->createObject("Deep", root.transform().child(1).object());
    EXPECT_EQ(root.transform().child(2).object().name(), "2");
    EXPECT_EQ(root.transform().find("1/Deep"), &deep.transform());
    root.transform().child(2).setSiblingIndex(0);
    EXPECT_EQ(root.transform().child(0).object().name(), "2");
    EXPECT_EQ(root.transform().find("missing"), nullptr);
}

} // namespace
} // namespace gw
