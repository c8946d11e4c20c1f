#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavFocus.h"
#include "platform/physics/Collider.h"

namespace gw {

NavSystem::~NavSystem() {
    if (worker_.joinable()) worker_.join();
}

namespace {

// The static colliders of `scene` that navigation sees, in the scene's order.
std::vector<const Collider*> navColliders(const Scene& scene) {
    std::vector<const Collider*> seen;
    std::vector<Collider*> colliders;
    for (const auto& object : scene.objects()) {
        if (!object->activeInHierarchy()) continue;
        colliders.clear();
        object->getComponents<Collider>(colliders);
        for (const Collider* collider : colliders)
            if (collider->isStatic() && collider->isEnabled() && collider->navArea() != NavArea::None)
                seen.push_back(collider);
    }
    return seen;
}

void addShapes(const std::vector<const Collider*>& colliders, NavGeometry& out) {
    std::vector<NavTriangle> triangles;
    for (const Collider* collider : colliders) {
        triangles.clear();
        collider->appendNavTriangles(triangles);
        out.addShape(triangles);
    }
}

std::vector<std::uint32_t> sourceOf(const std::vector<const Collider*>& colliders) {
    std::vector<std::uint32_t> source;
    for (const Collider* collider : colliders)
        collider->appendNavSource(source);
    return source;
}

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

} // namespace

void NavSystem::collectGeometry(const Scene& scene, NavGeometry& out) { addShapes(navColliders(scene), out); }

NavSystem::MadeMesh* NavSystem::meshFor(const std::vector<std::uint32_t>& source,
                                        const NavGeometry* geometry) {
    for (MadeMesh* made : {&current_, &spare_})
        if (made->madeFromSource(source, settings_) || (geometry && made->madeFrom(*geometry, settings_)))
            return made;
    return nullptr;
}

void NavSystem::rebuild() { buildNow(Engine::current().activeScene()); }

void NavSystem::buildNow(const Scene& scene) {
    finishBackgroundBuild();
    pendingScene_ = nullptr;
    pendingMesh_.reset();
    pendingKept_ = false;
    const std::vector<const Collider*> colliders = navColliders(scene);
    MadeMesh made{nullptr, {}, settings_, sourceOf(colliders)};
    addShapes(colliders, made.geometry);
    // A scene without walkable colliders (a menu) simply has no mesh; its agents read off-mesh.
    if (made.geometry.empty()) {
        install(std::move(made), MeshSource::None);
        return;
    }
    NavMeshBuilder builder(settings_);
    made.mesh = builder.build(made.geometry, cacheFolder_);
    install(std::move(made), builder.lastBuildFromCache() ? MeshSource::Cache : MeshSource::Baked);
}

void NavSystem::finishBackgroundBuild() {
    if (worker_.joinable()) worker_.join();
}

void NavSystem::beginSceneLoad(Scene& staged) {
    finishBackgroundBuild(); // a newer load replaces an unfinished one
    pendingMesh_.reset();
    pendingGeometry_ = NavGeometry{};
    const std::vector<const Collider*> colliders = navColliders(staged);
    pendingSource_ = sourceOf(colliders);
    pendingScene_ = &staged;
    pendingBuilder_ = std::make_unique<NavMeshBuilder>(settings_);
    // The colliders of the current or the spare mesh, to the bit: the same geometry, not collected again.
    pendingKept_ = meshFor(pendingSource_, nullptr) != nullptr;
    if (pendingKept_) return;
    addShapes(colliders, pendingGeometry_);
    pendingKept_ = !pendingGeometry_.empty() && meshFor(pendingSource_, &pendingGeometry_);
    if (pendingGeometry_.empty() || pendingKept_) return;
    workerDone_ = false;
    auto work = [this, folder = cacheFolder_] {
        pendingMesh_ = pendingBuilder_->build(pendingGeometry_, folder);
        workerDone_ = true;
    };
    try {
        worker_ = std::thread(work);
    } catch (const std::system_error&) {
        work(); // no thread to spare: build now, the load just takes longer
    }
}

float NavSystem::sceneLoadProgress() {
    if (!pendingScene_ || workerDone_) return 1;
    return std::min(pendingBuilder_->progress(), 0.99f);
}

void NavSystem::sceneActivated(Scene& scene) {
    if (pendingScene_ != &scene) {
        buildNow(scene); // a scene that did not load through us (an empty test scene, say)
        return;
    }
    finishBackgroundBuild();
    pendingScene_ = nullptr;
    if (pendingKept_) {
        pendingKept_ = false;
        MadeMesh kept = std::move(*meshFor(pendingSource_, &pendingGeometry_));
        kept.source = std::move(pendingSource_); // the same geometry may come from other colliders
        install(std::move(kept), MeshSource::Kept);
        return;
    }
    const MeshSource source = pendingBuilder_->lastBuildFromCache() ? MeshSource::Cache : MeshSource::Baked;
    install({std::move(pendingMesh_), std::move(pendingGeometry_), settings_, std::move(pendingSource_)},
            source);
}

void NavSystem::install(MadeMesh made, MeshSource source) {
    crowd_.reset();
    // A scene without a mesh keeps the last one aside for the scene after it; a new mesh replaces both.
    if (!made.mesh) {
        if (current_.mesh) spare_ = std::move(current_);
    } else {
        spare_ = {};
    }
    current_ = std::move(made);
    lastSource_ = current_.mesh ? source : MeshSource::None; // a failed build has none
    if (current_.mesh) crowd_ = std::make_unique<NavCrowd>(*current_.mesh, crowdCapacity_);
    // Agents kept across the load stand on the new mesh where their objects are.
    for (NavAgent* agent : agents_) {
        agent->crowdId_ = -1;
        addToCrowd(*agent);
    }
}

void NavSystem::addToCrowd(NavAgent& agent) {
    if (!crowd_) return;
    agent.crowdId_ = crowd_->addAgent(agent.transform().position(), agent.params_);
    if (agent.crowdId_ < 0) return;
    if (agent.stopped_) crowd_->setStopped(agent.crowdId_, true);
    if (!agent.isActiveAndEnabled()) crowd_->setEnabled(agent.crowdId_, false);
}

void NavSystem::registerAgent(NavAgent& agent) {
    if (!agent.system_) {
        agent.system_ = this;
        agents_.push_back(&agent);
        addToCrowd(agent);
        return;
    }
    if (!crowd_ || agent.crowdId_ < 0) return;
    // Moved while disabled (a respawn, say): start afresh where the object now stands.
    const Vec3 here = agent.transform().position();
    if (distance(crowd_->position(agent.crowdId_), here) > 1e-3f) crowd_->warp(agent.crowdId_, here);
    crowd_->setEnabled(agent.crowdId_, true);
}

void NavSystem::unregisterAgent(NavAgent& agent) {
    if (crowd_ && agent.crowdId_ >= 0) crowd_->removeAgent(agent.crowdId_);
    agent.crowdId_ = -1;
    agent.system_ = nullptr;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavSystem::unregisterFocus(NavFocus& focus) {
    foci_.erase(std::remove(foci_.begin(), foci_.end(), &focus), foci_.end());
}

bool NavSystem::watched(Vec3 position) const {
    return std::any_of(foci_.begin(), foci_.end(), [&](const NavFocus* f) { return f->watches(position); });
}

void NavSystem::beforeUpdate(float dt) {
    if (!crowd_ || dt <= 0) return;
    crowd_->update(dt);
    // Where each agent stands just before the low-rate turn decides its rate from then on.
    const bool turn = crowd_->turnComesNext();
    for (NavAgent* agent : agents_) {
        if (agent->crowdId_ < 0) continue;
        Vec3 at, velocity;
        if (agent->isActiveAndEnabled() && crowd_->motion(agent->crowdId_, at, velocity))
            follow(*agent, at, velocity, dt);
        if (turn)
            crowd_->setLowRate(agent->crowdId_, !foci_.empty() && !watched(agent->transform().position()));
    }
}

void NavSystem::follow(NavAgent& agent, Vec3 at, Vec3 velocity, float dt) {
    Transform& transform = agent.transform();
    // Most agents stand, or sit a low-rate step out: the object is where its agent is already.
    if (!(transform.position() == at)) transform.setPosition(at);
    if (!agent.updateRotation_) return;
    // Below a crawl the direction is noise (braking, jostling): keep the heading.
    if (velocity.x * velocity.x + velocity.z * velocity.z < 0.01f) return;
    // An agent sitting a step out keeps its velocity, and with it its heading.
    // (Compared to the bit: -0 and +0 give headings 360 degrees apart.)
    if (!sameBits(velocity.x, agent.headedX_) || !sameBits(velocity.z, agent.headedZ_)) {
        agent.heading_ = std::atan2(velocity.x, velocity.z) * math::kRad2Deg;
        agent.headedX_ = velocity.x;
        agent.headedZ_ = velocity.z;
    }
    const float heading = agent.heading_;
    const Quat held = transform.rotation();
    const bool ours = held == agent.turned_;
    if (!ours) agent.turnedAngles_ = held.eulerAngles(); // turned by something else
    Vec3& angles = agent.turnedAngles_;
    // Within a hair of the heading it is facing its way: it stays as it is.
    if (ours && sameBits(heading, agent.facedHeading_)) return;
    if (ours && std::fabs(math::deltaAngle(angles.y, heading)) <= headingTolerance) {
        agent.facedHeading_ = heading;
        return;
    }
    angles.y = math::repeatAngle(math::moveTowardsAngle(angles.y, heading, agent.angularSpeed_ * dt));
    transform.setRotation(Quat::euler(angles.x, angles.y, angles.z));
    agent.turned_ = transform.rotation();
    agent.facedHeading_ = NAN;
}

} // namespace gw
