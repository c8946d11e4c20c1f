/*
 * Keeps the short-lived traces of shots in four lists that a renderer reads. shot() and impact()
 * append to them while effects are shown, afterLateUpdate() moves and ages the entries and drops
 * the expired ones, and hiding the effects or unloading a scene empties them all. Holes on a
 * surface are stored in its local space, so place() has to turn them back into world space for
 * drawing.
 */
#include "platform/render/Effects.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/render/Renderer.h"

namespace gw {

namespace {

// For lists whose entries share one lifetime; particles carry their own and are aged separately.
// Erasing keeps the order, so the oldest stay in front.
template <class T> void age(std::vector<T>& list, float dt, float lifetime) {
    for (T& e : list)
        e.age += dt;
    list.erase(std::remove_if(list.begin(), list.end(), [lifetime](const T& e) { return e.age >= lifetime; }),
               list.end());
}

struct PuffLook {
    int count;
    float speed, lifetime, startSize, endSize, gravity;
    Color color;
};

PuffLook lookOf(ImpactKind kind) {
    switch (kind) {
    case ImpactKind::Sparks:
        return {10, 6, 0.25f, 0.08f, 0.03f, 1.0f, {1, 1, 1, 1}};
    case ImpactKind::Blood:
        return {8, 1.5f, 0.45f, 0.15f, 0.45f, 0.3f, {1, 1, 1, 0.9f}};
    case ImpactKind::Dust:
        break;
    }
    // Dust ends up here. Its negative gravity makes it drift upwards, by 9.81 * 0.05, about 0.49
    // units per second squared, before drag.
    return {8, 1.2f, 0.8f, 0.15f, 0.6f, -0.05f, {0.85f, 0.83f, 0.78f, 0.8f}};
}

} // namespace

void EffectsSystem::setShown(bool shown) {
    shown_ = shown;
    if (!shown) clear();
}

void EffectsSystem::clear() {
    particles_.clear();
    holes_.clear();
    tracers_.clear();
    flashes_.clear();
}

void EffectsSystem::sceneUnloaded(Scene&) { clear(); }

void EffectsSystem::shot(Vec3 muzzle, Vec3 end, bool tracer) {
    if (!shown_) return;
    flashes_.push_back({muzzle, 0, random_.range(0.28f, 0.42f)});
    if (tracer) tracers_.push_back({muzzle, end, 0});
}

void EffectsSystem::impact(Vec3 point, Vec3 normal, ImpactKind kind, Object* surface) {
    if (!shown_) return;
    // A normal too short to normalise is replaced by straight up.
    const Vec3 n = normal.sqrLength() > 1e-12f ? normal.normalized() : Vec3::up();
    const PuffLook look = lookOf(kind);
    // Rounds to nearest but emits at least one: 8 particles at density 0.3 give 2.4 + 0.5, cut to
    // 2, and density 0 still gives 1.
    const int count = std::max(1, static_cast<int>(static_cast<float>(look.count) * density_ + 0.5f));
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        // Out of the surface in a wide cone about its normal.
        const Vec3 jitter{random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f)};
        const Vec3 direction = (n + jitter * 0.7f).normalized();
        EffectParticle p;
        p.position = point + n * 0.03f;
        p.velocity = direction * (look.speed * random_.range(0.5f, 1.0f));
        p.lifetime = look.lifetime * random_.range(0.7f, 1.2f);
        p.startSize = look.startSize;
        p.endSize = look.endSize;
        p.color = look.color;
        p.kind = kind;
        particles_.push_back(p);
    }
    if (kind == ImpactKind::Blood) return;
    // New holes go to the back, so the front one is the oldest.
    if (holes_.size() >= kMaxHoles) holes_.erase(holes_.begin());
    BulletHole hole;
    hole.position = point + n * 0.005f;
    hole.normal = n;
    if (surface) {
        const Transform& t = surface->transform();
        // The lift off the surface was added in world space before this conversion, so it doesn't
        // need to allow for the object's scale.
        hole.position = t.inverseTransformPoint(hole.position);
        hole.normal = t.inverseTransformDirection(n);
        hole.surface = Handle<Object>(surface);
        hole.onSurface = true;
    }
    holes_.push_back(hole);
}

bool EffectsSystem::place(const BulletHole& hole, Vec3& position, Vec3& normal) {
    if (!hole.onSurface) {
        position = hole.position;
        normal = hole.normal;
        return true;
    }
    const Object* o = hole.surface.get();
    // An inactive surface only hides its hole, which shows again on reactivation if it hasn't
    // expired by then.
    if (!o || !o->activeInHierarchy()) return false;
    position = o->transform().transformPoint(hole.position);
    normal = o->transform().transformDirection(hole.normal);
    return true;
}

float EffectsSystem::holeOpacity(float age) {
    const float left = kHoleSeconds - age;
    // At age 8.5 there are 1.5 of the 3 fading seconds left, giving 0.5.
    return left >= kHoleFadeSeconds ? 1.0f : left <= 0 ? 0.0f : left / kHoleFadeSeconds;
}

std::size_t EffectsSystem::flashLights(Vec3 eye, std::span<FlashLight> out) const {
    // A partial insertion sort by distance: there are a few flashes a frame and fewer lights.
    std::size_t count = 0;
    float distance[16];
    const std::size_t room = std::min(out.size(), std::size(distance));
    for (const MuzzleFlash& f : flashes_) {
        const float d = (f.position - eye).sqrLength();
        std::size_t at = count;
        while (at > 0 && distance[at - 1] > d)
            --at;
        // Farther than everything kept, with no slot left. This also catches an empty out, before
        // room - 1 could wrap around.
        if (at >= room) continue;
        // When the list is full the shift starts at the last slot, so the farthest entry is
        // overwritten: with room 2 holding 4 and 9, a new 1 gives 1 and 4.
        const std::size_t last = std::min(count, room - 1);
        for (std::size_t i = last; i > at; --i) {
            distance[i] = distance[i - 1];
            out[i] = out[i - 1];
        }
        distance[at] = d;
        out[at] = {f.position, std::max(0.0f, 1 - f.age / kFlashSeconds)};
        count = std::min(count + 1, room);
    }
    return count;
}

void EffectsSystem::afterLateUpdate(float dt) {
    if (!shown_ || dt <= 0) return;
    for (EffectParticle& p : particles_) {
        p.age += dt;
        p.velocity.y -= 9.81f * lookOf(p.kind).gravity * dt;
        // The cap stops a particle dead on steps of 0.4 s or more, where the factor would
        // otherwise turn negative and reverse it.
        p.velocity = p.velocity * (1.0f - std::min(1.0f, 2.5f * dt)); // air drag
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const EffectParticle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    age(holes_, dt, kHoleSeconds);
    // onSurface tells a hole whose object is gone from one that never had an object and stays put.
    holes_.erase(std::remove_if(holes_.begin(), holes_.end(),
                                [](const BulletHole& h) { return h.onSurface && !h.surface.get(); }),
                 holes_.end());
    age(tracers_, dt, kTracerSeconds);
    age(flashes_, dt, kFlashSeconds);
}

EffectsSystem* shownEffects(const Engine& engine) {
    EffectsSystem* fx = engine.findSystem<EffectsSystem>();
    return fx && fx->shown() ? fx : nullptr;
}

ImpactKind impactKindOf(const Object* hit, bool flesh) {
    if (flesh) return ImpactKind::Blood;
    const Renderer* r = hit ? hit->getComponent<Renderer>() : nullptr;
    const Material* m = r ? r->sharedMaterial() : nullptr;
    if (!m) return ImpactKind::Dust;
    const std::string_view name = m->name();
    // Compares the start of the name only and is case-sensitive, so "MetalDoor" gives sparks and
    // "RustyMetal" gives dust.
    for (std::string_view metal : {"Metal", "Vault", "Tyre", "Car"})
        if (name.substr(0, metal.size()) == metal) return ImpactKind::Sparks;
    return ImpactKind::Dust;
}

} // namespace gw
