/*
 * Passes a change of a component's own switch on to the engine when its object is active in a
 * running scene; otherwise only the flag changes, and activation reads it later.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace gw {

Component::Component() : id_(HandleTable::allocate(this)) {}
Component::~Component() { HandleTable::release(id_); }

Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The null test comes first, since a component not yet attached has no object to ask.
    if (!object_ || destroyed_ || object_->isDestroyed() || !object_->activeInHierarchy() ||
        !object_->scene().isRunning())
        return;
    if (enabled)
        engine().wakeAndEnable(*this);
    else
        engine().disable(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy() && !object_->isDestroyed();
}

} // namespace gw
