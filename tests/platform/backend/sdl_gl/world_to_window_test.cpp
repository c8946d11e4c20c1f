// Where the debug overlay puts a world label: through the screen camera's view-projection into window
// points, y down; nothing for a point behind the camera.
#include <gtest/gtest.h>

#include "platform/backend/sdl_gl/UiGeometry.h"

namespace gw::gl {
namespace {

TEST(WorldToWindow, PointsInFrontLandWhereTheCameraSeesThemAndBehindAreDropped) {
    const Mat4 viewProjection = Mat4::perspective(60, 16.0f / 9.0f, 0.1f, 100); // camera at the origin, +z
    const Vec2 window{1280, 720};
    Vec2 at;
    ASSERT_TRUE(worldToWindow(viewProjection, {0, 0, 10}, window, at));
    EXPECT_NEAR(at.x, 640, 1e-3);
    EXPECT_NEAR(at.y, 360, 1e-3);
    ASSERT_TRUE(worldToWindow(viewProjection, {2, 1, 10}, window, at));
    EXPECT_GT(at.x, 640) << "right is right";
    EXPECT_LT(at.y, 360) << "up is towards the top of the window";
    EXPECT_FALSE(worldToWindow(viewProjection, {0, 0, -5}, window, at));
    EXPECT_FALSE(worldToWindow(viewProjection, {0, 0, 0}, window, at)) << "at the eye itself";
}

} // namespace
} // namespace gw::gl
