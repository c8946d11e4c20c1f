/*
 * Mirrors colliders into a collision world and turns the world's trigger pairs into events on the
 * objects at both ends. A collider gets its body from ensureBody, which files it under moving_ or
 * placing_ and records the pose it was sent with; place later compares against that record and
 * pushes just the differences. Each fixed step syncs the transforms, steps the triggers and
 * delivers the result, in that order, so pairs are computed from current poses. Disabling or
 * destroying a collider delivers its ended pairs at once instead of waiting for the step.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace gw {

namespace {

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

Pose poseOf(const Collider& c) {
    const Transform& t = c.transform();
    return {t.transformPoint(c.center()), t.rotation(), t.lossyScale()};
}

// Drops every occurrence of the pointer and keeps the rest in order; a list without it is left
// unchanged, so callers need not know which list holds the collider.
void erase(std::vector<Collider*>& list, Collider* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

} // namespace

PhysicsBodyId PhysicsSystem::ensureBody(Collider& c) {
    // The test is on system_, not body_, so a collider whose shape was refused is not added again
    // on each call.
    if (c.system_) return c.body_;
    const Pose pose = poseOf(c);
    PhysicsBodyDesc desc;
    desc.shape = c.localShape();
    desc.position = pose.position;
    desc.rotation = pose.rotation;
    desc.scale = pose.scale;
    desc.layer = c.object().layer();
    desc.isTrigger = c.isTrigger_;
    desc.triggerLayers = c.triggerLayers_;
    desc.isStatic = c.isStatic_;
    desc.enabled = c.isActiveAndEnabled();
    desc.owner = &c;
    c.body_ = world_.add(desc); // a bad shape logs and leaves the collider out of the world
    c.system_ = this;
    c.syncedPosition_ = pose.position;
    c.syncedRotation_ = pose.rotation;
    c.syncedScale_ = pose.scale;
    c.syncedLayer_ = desc.layer;
    c.syncedStamp_ = c.transform().worldStamp();
    if (c.isStatic_) {
        c.needsPlacing_ = true;
        placing_.push_back(&c);
    } else {
        moving_.push_back(&c);
    }
    return c.body_;
}

void PhysicsSystem::colliderEnabled(Collider& c) {
    ensureBody(c);
    world_.setEnabled(c.body_, true);
    // Needed because syncTransforms passes over disabled colliders, so the body may still have the
    // pose from before it was switched off.
    place(c);
}

void PhysicsSystem::colliderDisabled(Collider& c) {
    world_.setEnabled(c.body_, false);
    // Delivered now, while both sides exist; a local list because a callback may disable more.
    std::vector<TriggerEvent> ended;
    world_.takeEndedPairs(ended);
    deliver(ended);
}

void PhysicsSystem::colliderDestroyed(Collider& c) {
    world_.remove(c.body_);
    erase(moving_, &c);
    erase(placing_, &c);
    c.body_ = {};
    c.system_ = nullptr;
    std::vector<TriggerEvent> ended;
    world_.takeEndedPairs(ended);
    deliver(ended);
}

void PhysicsSystem::flagsChanged(Collider& c) {
    world_.setTrigger(c.body_, c.isTrigger_);
    world_.setStatic(c.body_, c.isStatic_);
    erase(moving_, &c);
    erase(placing_, &c);
    (c.isStatic_ ? placing_ : moving_).push_back(&c);
    // A collider turned static gets one more placement at the next sync; one turned non-static is
    // picked up by the walk, which the cleared movingSynced_ forces.
    c.needsPlacing_ = c.isStatic_;
    movingSynced_ = false;
}

void PhysicsSystem::shapeChanged(Collider& c) {
    world_.setShape(c.body_, c.localShape());
    place(c);
}

void PhysicsSystem::place(Collider& c) {
    const Pose pose = poseOf(c);
    if (pose.position != c.syncedPosition_ || !(pose.rotation == c.syncedRotation_)) {
        world_.setPose(c.body_, pose.position, pose.rotation);
        c.syncedPosition_ = pose.position;
        c.syncedRotation_ = pose.rotation;
    }
    if (pose.scale != c.syncedScale_) {
        world_.setScale(c.body_, pose.scale);
        c.syncedScale_ = pose.scale;
    }
    const int layer = c.object().layer();
    if (layer != c.syncedLayer_) {
        world_.setLayer(c.body_, layer);
        c.syncedLayer_ = layer;
    }
    // Recorded even when nothing differed, so the next walk skips this collider until its stamp
    // changes again.
    c.syncedStamp_ = c.transform().worldStamp();
    c.needsPlacing_ = false;
}

void PhysicsSystem::syncTransforms() {
    // Runs before the early return below, so new static colliders are placed even when no
    // transform has changed. Once the list is cleared, this sync no longer follows them.
    for (Collider* c : placing_)
        if (c->needsPlacing_) place(*c);
    placing_.clear();
    // Every query syncs first; between two of them usually nothing has moved.
    const std::uint64_t changes = Transform::changeCount();
    if (movingSynced_ && changes == movingSyncedAt_) return;
    // Each collider's own stamp tells whether its transform, a parent or its layer changed since it was
    // placed: one moved transform no longer has every collider's pose worked out again.
    for (Collider* c : moving_)
        if (c->transform().worldStamp() != c->syncedStamp_ && c->isActiveAndEnabled()) place(*c);
    movingSyncedAt_ = changes;
    movingSynced_ = true;
}

void PhysicsSystem::fixedStep(float) {
    syncTransforms();
    world_.stepTriggers(events_);
    deliver(events_);
}

void PhysicsSystem::deliver(const std::vector<TriggerEvent>& events) {
    for (const TriggerEvent& e : events) {
        Collider* a = e.triggerOwner;
        Collider* b = e.otherOwner;
        if (!a || !b) continue;
        if (unloading_ && (&a->object().scene() == unloading_ || &b->object().scene() == unloading_))
            continue;
        // An Exit bypasses the active check, since switching a collider off is itself what ends a
        // pair.
        TriggerPhase phase = TriggerPhase::Exit;
        if (e.phase != TriggerEvent::Phase::Exit) {
            // An earlier callback of this pass may have switched one side off (its Exit went out then).
            if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
            phase = e.phase == TriggerEvent::Phase::Enter ? TriggerPhase::Enter : TriggerPhase::Stay;
        }
        a->object().sendTriggerEvent(phase, *b);
        b->object().sendTriggerEvent(phase, *a);
    }
}

// Stays set until a scene is activated or the next frame starts; meanwhile deliver drops events of
// any phase with a side in this scene.
void PhysicsSystem::sceneUnloaded(Scene& scene) { unloading_ = &scene; }
void PhysicsSystem::sceneActivated(Scene&) { unloading_ = nullptr; }
void PhysicsSystem::frameStart() { unloading_ = nullptr; }

void PhysicsSystem::collectNavGeometry(const Scene& scene, std::vector<NavTriangle>& out) {
    for (const auto& object : scene.objects()) {
        if (!object->activeInHierarchy() || object->isDestroyed()) continue;
        for (const auto& component : object->components()) {
            const auto* c = dynamic_cast<const Collider*>(component.get());
            if (c && c->isEnabled() && !c->isDestroyed() && c->isStatic()) c->appendNavTriangles(out);
        }
    }
}

} // namespace gw
