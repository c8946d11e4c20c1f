/*
 * Checks the resolution that the layout builds on, tells whether a canvas is outermost, and keeps
 * it registered with the UI system from awake to destruction.
 */
#include "platform/ui/Canvas.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"

namespace gw {

void Canvas::setReferenceResolution(Vec2 size) {
    // The negated >= also catches NaN; infinity passes it and needs the finite tests.
    if (!(size.x >= 1 && size.y >= 1) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Log::error("Canvas '" + name() + "': reference resolution " + std::to_string(size.x) + " x " +
                   std::to_string(size.y) + " refused (at least 1 x 1)");
        return;
    }
    resolution_ = size;
}

bool Canvas::isRoot() const {
    Transform* parent = transform().parent();
    // Starts at the parent, so this canvas is not found as its own ancestor.
    return !parent || !parent->object().getComponentInParent<Canvas>();
}

void Canvas::awake() { engine().system<UiSystem>().addCanvas(*this); }

void Canvas::onDestroy() {
    if (auto* ui = engine().findSystem<UiSystem>()) ui->removeCanvas(*this);
}

} // namespace gw
