// World and local poses through a hierarchy.
#include "platform/math/MathExpect.h"
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/EngineFixture.h"

namespace gw {
namespace {

class TransformTest : public test::EngineFixture {};

// The child's local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by the
// parent's (10, 0, 0), giving (12, 0, 0). The inverse has to undo these steps in the opposite
// order.
TEST_F(TransformTest, ChildWorldPoseComposesParentTRS) {
    Object& parent = create("P");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setRotation(Quat::euler(0, 90, 0)); // forward becomes +X
    parent.transform().setLocalScale({2, 2, 2});
    Object& child = scene->createObject("C", parent);
    child.transform().setLocalPosition({0, 0, 1});
    EXPECT_TRUE(test::near(child.transform().position(), {12, 0, 0}));
    EXPECT_TRUE(test::near(child.transform().forward(), {1, 0, 0}));
    EXPECT_TRUE(test::near(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(test::near(child.transform().localToWorld().transformPoint({0, 0, 0}), {12, 0, 0}));
    child.transform().setPosition({10, 4, 0});
    // Relative to the parent the point is (0, 4, 0). Turning about Y leaves that alone, and
    // dividing by the scale of 2 gives (0, 2, 0).
    EXPECT_TRUE(test::near(child.transform().localPosition(), {0, 2, 0}));
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalValues) {
    Object& a = create("A");
    a.transform().setPosition({5, 0, 0});
    Object& b = create("B");
    b.transform().setPosition({1, 1, 1});
    // By default the world pose is kept and the local values are worked out anew: (1, 1, 1) minus
    // (5, 0, 0) is (-4, 1, 1).
    b.transform().setParent(&a.transform());
    EXPECT_TRUE(test::near(b.transform().position(), {1, 1, 1}));
    EXPECT_TRUE(test::near(b.transform().localPosition(), {-4, 1, 1}));
    // With false the local values are kept instead, so they become the world position once there
    // is no parent.
    b.transform().setParent(nullptr, false);
    EXPECT_TRUE(test::near(b.transform().position(), {-4, 1, 1}));
    // A parent cannot become its own descendant's child.
    b.transform().setParent(&a.transform());
    a.transform().setParent(&b.transform());
    // The request is refused without an effect on the hierarchy; accepting it would make a loop,
    // and a walk up the parents would never end.
    EXPECT_EQ(a.transform().parent(), nullptr);
}

// World poses are kept between reads; every change above a transform must reach what it reports, and
// the kept values must be exactly what a fresh walk up the parents gives.
TEST_F(TransformTest, KeptWorldPosesFollowEveryChangeAbove) {
    Object& a = create("A");
    Object& b = scene->createObject("B", a);
    Object& c = scene->createObject("C", b);
    Object& d = scene->createObject("D", c);
    Object& other = create("Other");
    Object& otherChild = scene->createObject("OtherChild", other);
    a.transform().setPosition({1, 2, 3});
    b.transform().setLocalRotation(Quat::euler(10, 20, 30));
    c.transform().setLocalPosition({0, 1, 4});
    d.transform().setLocalPosition({2, 0, 1});
    // A std::function, because the lambda has to call itself by name. It multiplies local
    // rotations from the root downwards, parent on the left, since quaternion products depend on
    // their order.
    const std::function<Quat(const Transform&)> freshRotation = [&](const Transform& t) {
        return t.parent() ? freshRotation(*t.parent()) * t.localRotation() : t.localRotation();
    };
    const auto fresh = [&](const Transform& t) {
        return std::pair{t.parent() ? t.parent()->transformPoint(t.localPosition()) : t.localPosition(),
                         freshRotation(t)};
    };
    // Compares for exact equality, not nearness, so a stale value that is off by very little still
    // fails. The two roots are left out: having no parent, they have nothing above them to follow.
    const auto expectFresh = [&](const char* after) {
        for (Object* o : {&b, &c, &d, &otherChild}) {
            const auto [position, rotation] = fresh(o->transform());
            EXPECT_EQ(o->transform().position(), position) << o->name() << " after " << after;
            EXPECT_EQ(o->transform().rotation(), rotation) << o->name() << " after " << after;
        }
    };
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes build on one another and must run in this order: moving the old root, for
    // instance, tests the middle while it hangs under the other root, before it comes back.
    const std::vector<Change> changes = {
        {"the root moves",
         [&] {
             a.transform().setPosition({-4, 0, 9});
         }},
        {"the root turns", [&] { a.transform().setRotation(Quat::euler(0, 75, 0)); }},
        {"the root scales",
         [&] {
             a.transform().setLocalScale({2, 1, 0.5f});
         }},
        {"the middle turns in place",
         [&] {
             b.transform().rotate({0, 15, 0});
         }},
        {"the parent moves in the world",
         [&] {
             c.transform().setPosition({3, 3, 3});
         }},
        {"the middle is moved under another root",
         [&] { c.transform().setParent(&other.transform(), false); }},
        {"the new root moves",
         [&] {
             other.transform().setPosition({0, -2, 6});
         }},
        {"the old root moves",
         [&] {
             a.transform().setPosition({8, 8, 8});
         }},
        {"the middle comes back, keeping its pose", [&] { c.transform().setParent(&b.transform()); }},
        {"the root turns again", [&] { a.transform().setRotation(Quat::euler(30, 0, 0)); }},
    };
    // Also reads each pose once, so the first change meets values that have already been worked
    // out.
    expectFresh("setting up");
    for (const Change& change : changes) {
        change.apply();
        expectFresh(change.name);
    }

    // Writing what is already there changes nothing, and counts no change.
    const std::uint64_t count = Transform::changeCount();
    d.transform().setLocalPosition(d.transform().localPosition());
    a.transform().setLocalRotation(a.transform().localRotation());
    EXPECT_EQ(Transform::changeCount(), count);
    // The root stood at (8, 8, 8), so this is a real change and has to raise the count, unlike the
    // two writes above.
    a.transform().setLocalPosition({0, 0, 1});
    EXPECT_GT(Transform::changeCount(), count);
    expectFresh("a last move");
}

// A reader that read the world rotation keeps the stamp; every change that can move the pose (or the
// layer) must change it, and nothing else may.
TEST_F(TransformTest, TheWorldStampMovesOnWithEveryChangeThatReachesThePose) {
    Object& root = create("Root");
    Object& middle = scene->createObject("Middle", root);
    Object& leaf = scene->createObject("Leaf", middle);
    Object& sibling = scene->createObject("Sibling", root);
    Object& elsewhere = create("Elsewhere");
    // changes says whether the leaf's stamp is expected to differ after apply has run.
    struct Case {
        const char* name;
        std::function<void()> apply;
        bool changes;
    };
    // The cases share one hierarchy and add up: writing the same position relies on the case
    // before it, and the old root no longer matters once the middle has left it. Moving the middle
    // under another root counts as a change although the world pose is kept by default, and so
    // does the layer, which moves nothing.
    const std::vector<Case> cases = {
        {"its own position",
         [&] {
             leaf.transform().setLocalPosition({1, 0, 0});
         },
         true},
        {"the same position again",
         [&] {
             leaf.transform().setLocalPosition({1, 0, 0});
         },
         false},
        {"its parent turns", [&] { middle.transform().setLocalRotation(Quat::euler(0, 30, 0)); }, true},
        {"the root scales",
         [&] {
             root.transform().setLocalScale({2, 2, 2});
         },
         true},
        {"the root moves twice",
         [&] {
             root.transform().translate({0, 1, 0}), root.transform().translate({0, 1, 0});
         },
         true},
        {"its layer", [&] { leaf.setLayer(7); }, true},
        {"a sibling moves",
         [&] {
             sibling.transform().setLocalPosition({5, 5, 5});
         },
         false},
        {"another root moves",
         [&] {
             elsewhere.transform().setPosition({3, 0, 0});
         },
         false},
        {"its parent is moved under another root",
         [&] { middle.transform().setParent(&elsewhere.transform()); }, true},
        {"the new root turns", [&] { elsewhere.transform().setRotation(Quat::euler(0, 90, 0)); }, true},
        {"the old root moves",
         [&] {
             root.transform().setPosition({9, 9, 9});
         },
         false},
    };
    for (const Case& c : cases) {
        // Reading comes before taking the stamp, so each case begins with a pose that is up to
        // date and not one still waiting to be worked out from the previous case.
        leaf.transform().rotation(); // as a reader working out a pose does
        const std::uint64_t stamp = leaf.transform().worldStamp();
        c.apply();
        // Tests for difference alone, in both directions: a stamp that stays put would leave a
        // reader with an old pose, and one that moves for a sibling would cause needless work.
        EXPECT_EQ(leaf.transform().worldStamp() != stamp, c.changes) << c.name;
    }
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndPathsFind) {
    Object& root = create("Root");
    for (const char* n : {"0", "1", "2"})
        scene->createObject(n, root);
    // Hangs the object under the child at index 1, whose name is also "1", so the path below leads
    // to it.
    Object& deep = scene->createObject("Deep", root.transform().child(1).object());
    EXPECT_EQ(root.transform().child(2).object().name(), "2");
    EXPECT_EQ(root.transform().find("1/Deep"), &deep.transform());
    // Moves the last child to the front, which makes the order 2, 0, 1.
    root.transform().child(2).setSiblingIndex(0);
    EXPECT_EQ(root.transform().child(0).object().name(), "2");
    // A path that leads nowhere gives null, so callers have to check the result before using it.
    EXPECT_EQ(root.transform().find("missing"), nullptr);
}

} // namespace
} // namespace gw
