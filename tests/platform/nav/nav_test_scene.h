#pragma once
// A small walled-in test world: 60 m ground, a 10 x 4 x 10 m building in the middle, and
// optionally a walkable roof on it reached by a ramp climbing from +x.
#include "platform/nav/NavGeometry.h"

namespace gw::test {

inline void addGround(NavGeometry& geometry, float half) {
    const Vec3 corners[] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    const int indices[] = {0, 2, 1, 0, 3, 2};
    geometry.addWalkable(corners, indices);
}

inline NavGeometry buildingScene(bool roofAndRamp, Vec3 buildingCenter = {0, 2, 0}) {
    NavGeometry geometry;
    addGround(geometry, 30);
    geometry.addBox(buildingCenter, {5, 2, 5}, Quat::identity(), NavArea::Obstacle);
    if (roofAndRamp) {
        geometry.addBox(buildingCenter + Vec3{0, 2.05f, 0}, {5, 0.05f, 5}, Quat::identity(),
                        NavArea::Walkable);
        const Vec3 c = buildingCenter;
        const Vec3 ramp[] = {{c.x + 5, 4.1f, c.z - 1.5f},
                             {c.x + 5, 4.1f, c.z + 1.5f},
                             {c.x + 17, 0, c.z + 1.5f},
                             {c.x + 17, 0, c.z - 1.5f}};
        const int indices[] = {0, 1, 2, 0, 2, 3};
        geometry.addWalkable(ramp, indices);
    }
    return geometry;
}

} // namespace gw::test
