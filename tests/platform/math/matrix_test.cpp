/*
 * Checks the 4x4 matrix type against properties that must hold, such as a product with its inverse
 * giving identity, and against results worked out by hand. A shared table of translation, rotation
 * and scale triples feeds both the inverse test and the test that compares matrices with
 * quaternion rotation. The projection and view tests push points through transformPoint and
 * compare where they land. Results that went through rounding are compared with a tolerance, while
 * fallback results such as the zero or identity matrix are compared exactly.
 */
#include "MathExpect.h"

using namespace gw;
using gw::test::near;

namespace {
struct Trs {
    Vec3 t;
    Quat r;
    Vec3 s;
};
// No scale here has a zero component, because the inverse test needs an invertible matrix from
// each entry. The determinant is the product of the scales: 0.05 * 0.1 * 0.2 = 0.001 for the
// fourth, and -1 for the mirrored one.
const Trs kTransforms[] = {
    {{0, 0, 0}, Quat::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quat::euler(0, 90, 0), {1, 1, 1}},
    {{-5, 0.5f, 12}, Quat::euler(30, -45, 60), {2, 3, 0.5f}},
    {{10, -4, 7}, Quat::euler(80, 200, -10), {0.05f, 0.1f, 0.2f}},
    {{0, 0, 0}, Quat::euler(10, 0, 0), {-1, 1, 1}}, // mirrored
};
} // namespace

TEST(Matrix, TrsTimesInverseIsIdentity) {
    for (const Trs& x : kTransforms) {
        SCOPED_TRACE(testing::Message() << "t " << x.t << " r " << x.r << " s " << x.s);
        const Mat4 m = Mat4::trs(x.t, x.r, x.s);
        EXPECT_TRUE(near(m * m.inverse(), Mat4::identity()));
        EXPECT_TRUE(near(m.inverse() * m, Mat4::identity()));
    }
    // A projection's bottom row is not 0, 0, 0, 1 as in the transforms above, so an inverse that
    // handled just affine matrices would fail here.
    const Mat4 p = Mat4::perspective(60, 16.0f / 9, 0.1f, 500);
    EXPECT_TRUE(near(p * p.inverse(), Mat4::identity()));
}

TEST(Matrix, SingularInverseIsZero) {
    EXPECT_EQ(Mat4::zero().inverse(), Mat4::zero());
    EXPECT_EQ(Mat4::scaling({1, 0, 1}).inverse(), Mat4::zero());
    // Flattened between two rotations: rounding leaves a tiny determinant, still singular.
    const Mat4 flat = Mat4::rotation(Quat::euler(1, 3, 12)) * Mat4::scaling({1, 0, 2}) *
                      Mat4::rotation(Quat::euler(3, 1, 40));
    EXPECT_EQ(flat.inverse(), Mat4::zero());
    // A uniformly tiny scale is still perfectly invertible.
    const Mat4 tiny = Mat4::scaling({1e-3f, 1e-3f, 1e-3f});
    // The determinant is 1e-9, so a fixed cutoff above that would wrongly call this matrix
    // singular.
    EXPECT_TRUE(near(tiny * tiny.inverse(), Mat4::identity()));
}

TEST(Matrix, TransformsAgreeWithQuaternionRotation) {
    const Vec3 p{1, -2, 3};
    for (const Trs& x : kTransforms) {
        SCOPED_TRACE(testing::Message() << "t " << x.t << " r " << x.r << " s " << x.s);
        const Mat4 m = Mat4::trs(x.t, x.r, x.s);
        // Second entry traced: yaw 90 turns (1, -2, 3) into (3, -2, -1), and adding t gives (4, 0,
        // 2).
        EXPECT_TRUE(near(m.transformPoint(p), x.t + x.r * scale(x.s, p), 1e-3f));
        // A direction skips the translation but keeps the scale, so its length may change.
        EXPECT_TRUE(near(m.transformDirection(p), x.r * scale(x.s, p), 1e-3f));
        EXPECT_TRUE(near(Mat4::rotation(x.r).transformPoint(p), x.r * p));
        // trs is translation * rotation * scaling, applied right to left.
        EXPECT_TRUE(near(m, Mat4::translation(x.t) * Mat4::rotation(x.r) * Mat4::scaling(x.s)));
    }
    // A denormalised quaternion still gives a pure rotation.
    const Quat q = Quat::euler(20, 40, 60);
    const Quat doubled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
    EXPECT_TRUE(near(Mat4::rotation(doubled), Mat4::rotation(q)));
}

TEST(Matrix, ProductVectorAndTranspose) {
    Mat4 a;
    a.setRow(0, {1, 2, 3, 4});
    a.setRow(1, {5, 6, 7, 8});
    a.setRow(2, {9, 10, 11, 12});
    a.setRow(3, {13, 14, 15, 16});
    // Index 1 is row 1 of column 0; row-major storage would give 2.
    EXPECT_FLOAT_EQ(a.m[1], 5); // column-major storage
    EXPECT_EQ(a.row(2), Vec4(9, 10, 11, 12));
    EXPECT_EQ(a * Vec4(1, 0, 0, 0), Vec4(1, 5, 9, 13));
    EXPECT_EQ(a * Vec4(1, 1, 1, 1), Vec4(10, 26, 42, 58));
    EXPECT_EQ(a.transposed().row(0), Vec4(1, 5, 9, 13));
    const Mat4 sq = a * a;
    EXPECT_FLOAT_EQ(sq.at(0, 0), 90);  // row 0 . column 0
    // 5*3 + 6*7 + 7*11 + 8*15 = 254.
    EXPECT_FLOAT_EQ(sq.at(1, 2), 254); // row 1 . column 2
    EXPECT_EQ(a * Mat4::identity(), a);
}

TEST(Matrix, PerspectiveMapsNearAndFarToClipRange) {
    const float nearPlane = 0.3f, farPlane = 1000, fov = 60, aspect = 2;
    const Mat4 p = Mat4::perspective(fov, aspect, nearPlane, farPlane);
    EXPECT_NEAR(p.transformPoint({0, 0, nearPlane}).z, -1, 1e-5f);
    EXPECT_NEAR(p.transformPoint({0, 0, farPlane}).z, 1, 1e-4f);
    EXPECT_GT(p.transformPoint({0, 0, 10}).z, p.transformPoint({0, 0, 5}).z); // depth grows with z
    // The top edge of the view cone lands on y = 1, the right edge on x = 1.
    const float halfTan = std::tan(fov * 0.5f * math::kDeg2Rad);
    // Half of 60 degrees has a tangent of about 0.577, so at depth 10 the top edge is at y 5.77
    // and, with aspect 2, the right edge at x 11.55.
    const Vec3 top = p.transformPoint({0, 10 * halfTan, 10});
    const Vec3 right = p.transformPoint({10 * halfTan * aspect, 0, 10});
    EXPECT_NEAR(top.y, 1, 1e-5f);
    EXPECT_NEAR(right.x, 1, 1e-5f); // +X right is right on screen
    EXPECT_GT((p * Vec4(0, 0, 10, 1)).w, 0);

    // Zero field of view, zero aspect, a near plane at zero and equal planes have no usable
    // projection, so each falls back to exactly identity.
    for (const Mat4& bad : {Mat4::perspective(0, 1, 0.1f, 10), Mat4::perspective(60, 0, 0.1f, 10),
                            Mat4::perspective(60, 1, 0, 10), Mat4::perspective(60, 1, 5, 5)})
        EXPECT_EQ(bad, Mat4::identity());
}

TEST(Matrix, OrthographicMapsTheBoxToClipRange) {
    // The half height is 5 and the aspect 2, so x runs from -10 to 10. Depth runs from 1 to 21,
    // which puts 11 in the middle at 0.
    const Mat4 o = Mat4::orthographic(5, 2, 1, 21);
    EXPECT_TRUE(near(o.transformPoint({10, 5, 1}), {1, 1, -1}));
    EXPECT_TRUE(near(o.transformPoint({-10, -5, 21}), {-1, -1, 1}));
    EXPECT_TRUE(near(o.transformPoint({0, 0, 11}), {0, 0, 0}));
    EXPECT_EQ(Mat4::orthographic(0, 1, 0, 1), Mat4::identity());
}

TEST(Matrix, LookAtIsTheInverseCameraTransform) {
    const Vec3 eye{4, 2, -6};
    const Quat rot = Quat::euler(20, 135, 5);
    // The second argument is the camera's rotation, not a point to look at. In view space the
    // camera sits at the origin and looks along +z.
    const Mat4 view = Mat4::lookAt(eye, rot);
    EXPECT_TRUE(near(view, Mat4::trs(eye, rot, Vec3::one()).inverse()));
    EXPECT_TRUE(near(view.transformPoint(eye), Vec3::zero()));
    EXPECT_TRUE(near(view.transformPoint(eye + rot * Vec3::forward() * 7), {0, 0, 7}));
    EXPECT_TRUE(near(view.transformPoint(eye + rot * Vec3::right()), {1, 0, 0}));
    // Through the projection, a point straight ahead is in the centre of the screen.
    const Vec3 ndc =
        (Mat4::perspective(60, 1, 0.1f, 100) * view).transformPoint(eye + rot * Vec3::forward() * 7);
    // The view stands on the right of the product so that it applies first: the point becomes (0,
    // 0, 7), which projects to the centre.
    EXPECT_NEAR(ndc.x, 0, 1e-5f);
    EXPECT_NEAR(ndc.y, 0, 1e-5f);
}
