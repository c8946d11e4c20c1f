/*
 * Shifts every scene root by one common offset when its own object strays too far, keeping
 * relative positions, and only then syncs static colliders to their moved transforms.
 */
#include "platform/kits/shooter/WorldRecentring.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace gw {

void WorldRecentring::lateUpdate() {
    const Vec3 p = transform().position();
    if (std::sqrt(p.x * p.x + p.z * p.z) <= threshold) return;
    // Height is kept: from (900, 5, 600), about 1082 out, the shift is (-900, 0, -600).
    const Vec3 shift{-p.x, 0, -p.z};
    roots_.clear();
    object().scene().roots(roots_);
    for (Object* root : roots_)
        root->transform().setPosition(root->transform().position() + shift);
    engine().forEachObject([](Object& o) {
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isStatic()) col->syncTransform();
    });
    recenterTime = static_cast<float>(engine().time().time);
}

} // namespace gw
