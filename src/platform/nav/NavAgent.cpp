/*
 * Forwards a scene object's walking orders and questions to its slot in the crowd. Enabling hands
 * the agent to the system; calls then go through crowd(), which gives null until there is both a
 * system and a slot. Without a crowd, settings are still stored here, while queries answer false,
 * zero or a zero vector.
 */
#include "platform/nav/NavAgent.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavSystem.h"

namespace gw {

NavCrowd* NavAgent::crowd() const { return system_ && crowdId_ >= 0 ? system_->crowd() : nullptr; }

// Sends the whole parameter set, so setters must store their value in params_ first.
void NavAgent::pushParams() {
    if (NavCrowd* c = crowd()) c->setParams(crowdId_, params_);
}

void NavAgent::setSpeed(float speed) {
    params_.speed = speed;
    pushParams();
}

void NavAgent::setAcceleration(float acceleration) {
    params_.acceleration = acceleration;
    pushParams();
}

void NavAgent::setStoppingDistance(float distance) {
    params_.stoppingDistance = distance;
    pushParams();
}

void NavAgent::setRadius(float radius) {
    params_.radius = radius;
    pushParams();
}

void NavAgent::setHeight(float height) {
    params_.height = height;
    pushParams();
}

void NavAgent::setAvoidsOthers(bool avoids) {
    if (avoids == params_.avoidsOthers) return;
    params_.avoidsOthers = avoids;
    pushParams();
}

void NavAgent::setKeepsToPath(bool keeps) {
    if (keeps == params_.keepsToPath) return;
    params_.keepsToPath = keeps;
    pushParams();
}

bool NavAgent::setDestination(Vec3 destination) {
    NavCrowd* c = crowd();
    return c && isActiveAndEnabled() && c->setDestination(crowdId_, destination);
}

// A zero vector also means no destination, so it can't be told from a real one at the origin.
Vec3 NavAgent::destination() const {
    NavCrowd* c = crowd();
    return c && c->hasDestination(crowdId_) ? c->destination(crowdId_) : Vec3{};
}

// Remembered here even without a crowd, so isStopped() answers either way.
void NavAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (NavCrowd* c = crowd()) c->setStopped(crowdId_, stopped);
}

bool NavAgent::hasPath() const {
    NavCrowd* c = crowd();
    return c && c->hasPath(crowdId_);
}

bool NavAgent::pathPending() const {
    NavCrowd* c = crowd();
    return c && c->pathPending(crowdId_);
}

bool NavAgent::isOnNavMesh() const {
    NavCrowd* c = crowd();
    return c && c->isOnMesh(crowdId_);
}

// Zero also stands for no crowd or no destination, so it doesn't prove arrival.
float NavAgent::remainingDistance() const {
    NavCrowd* c = crowd();
    return c ? c->remainingDistance(crowdId_) : 0;
}

Vec3 NavAgent::velocity() const {
    NavCrowd* c = crowd();
    return c ? c->velocity(crowdId_) : Vec3{};
}

bool NavAgent::stepsNext() const {
    NavCrowd* c = crowd();
    return c && c->stepsNext(crowdId_);
}

bool NavAgent::warp(Vec3 position) {
    transform().setPosition(position);
    NavCrowd* c = crowd();
    if (!c) return false;
    const bool onMesh = c->warp(crowdId_, position);
    // The crowd may have shifted the point onto the mesh, so the object takes the agent's
    // position; a disabled one stays exactly where it was put.
    if (onMesh && isActiveAndEnabled()) transform().setPosition(c->position(crowdId_));
    return onMesh;
}

void NavAgent::onEnable() { engine().system<NavSystem>().registerAgent(*this); }

void NavAgent::onDisable() {
    // The slot keeps its destination and moving flag, which lets the crowd ask for the path again
    // on enabling.
    if (NavCrowd* c = crowd()) c->setEnabled(crowdId_, false);
}

void NavAgent::onDestroy() {
    if (system_) system_->unregisterAgent(*this);
}

} // namespace gw
