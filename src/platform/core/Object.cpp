/*
 * Keeps an object's components in step with its active state and passes messages and trigger
 * events to its behaviours. An object is active in the hierarchy when its own flag and its
 * parent's state are both true. A change runs from setActive down the transform tree, and attach
 * applies the same wake rule to a component added later.
 */
#include "platform/core/Object.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace gw {

Object::Object(Scene& scene, std::string name)
    : scene_(&scene), engine_(&scene.engine()), id_(HandleTable::allocate(this)), name_(std::move(name)),
      transform_(*this) {}

Object::~Object() {
    // Components go first (their destructors may still look at the object), then the handle.
    while (!components_.empty())
        components_.pop_back();
    HandleTable::release(id_);
}

void Object::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("layer " + std::to_string(layer) + " for '" + name_ + "' is outside 0..31; kept " +
                   std::to_string(layer_));
        return;
    }
    layer_ = layer;
    Transform::changed();
    ++transform_.worldStamp_;
}

void Object::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    Transform* parent = transform_.parent_;
    // A root has no parent to hold it back, so it counts as being under an active one.
    refreshActiveInHierarchy(parent ? parent->object_->activeInHierarchy_ : true);
}

void Object::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // No change here means none below, so the subtree is skipped: setting the flag on a child of
    // an inactive parent gives false && true = false and ends here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (scene_->isRunning() && !destroyed_) {
        Engine& e = engine();
        // By index, with the size re-read: a callback may add components and reallocate the
        // vector.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now) {
                e.wakeAndEnable(c);
            } else {
                e.disable(c);
                if (auto* b = Behaviour::of(c)) b->stopAllRoutines();
            }
            if (activeInHierarchy_ != now) return; // a callback flipped us again; that call finished the job
        }
    }
    // A callback may re-parent children; walk a copy.
    std::vector<Transform*> children = transform_.children_;
    // A child that a callback moved elsewhere is skipped. The others get the current flag rather
    // than now, since a callback in one child's subtree may flip this object again.
    for (Transform* child : children)
        if (child->parent_ == &transform_) child->object_->refreshActiveInHierarchy(activeInHierarchy_);
}

void Object::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    component->transform_ = &transform_;
    Component& c = *component;
    if (components_.empty()) components_.reserve(4);
    components_.push_back(std::move(component));
    // On an inactive object the component is only stored; refreshActiveInHierarchy wakes it once
    // the object becomes active in a running scene.
    if (scene_->isRunning() && activeInHierarchy_ && !destroyed_) engine().wakeAndEnable(c);
}

bool Object::sendMessage(std::string_view method) {
    bool any = false;
    Engine& e = engine();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* b = Behaviour::of(*components_[i]);
        // Disabled behaviours still get the message, unlike in sendTriggerEvent.
        if (!b || b->isDestroyed() || !b->hasCall(method)) continue;
        any = true;
        e.guarded(b, "message", [&] { b->callByName(method); });
    }
    return any;
}

void Object::sendTriggerEvent(TriggerPhase phase, Collider& other) {
    Engine& e = engine();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* b = Behaviour::of(*components_[i]);
        // Tested just before each delivery, as an earlier callback may have disabled this
        // behaviour.
        if (!b || !b->isActiveAndEnabled()) continue;
        switch (phase) {
        case TriggerPhase::Enter:
            e.guarded(b, "onTriggerEnter", [&] { b->onTriggerEnter(other); });
            break;
        case TriggerPhase::Stay:
            e.guarded(b, "onTriggerStay", [&] { b->onTriggerStay(other); });
            break;
        case TriggerPhase::Exit:
            e.guarded(b, "onTriggerExit", [&] { b->onTriggerExit(other); });
            break;
        }
    }
}

} // namespace gw
