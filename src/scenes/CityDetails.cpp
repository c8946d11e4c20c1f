#include "scenes/CityDetails.h"

#include "camera/ClockAnimator.h"
#include "camera/MirrorReflection.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "scenes/CityKit.h"
#include "scenes/CityLayout.h"

namespace gw::scenes {

namespace {

using namespace city;

constexpr float kClockRadius = 1.6f;

// A hand turning about the face's centre, pointing at twelve when not turned: the pivot is what the
// clock turns (about its z axis), the bar hangs from it towards +y.
Object& hand(CityKit& kit, Object& face, const char* name, float length, float width, float lift) {
    Object& pivot = kit.scene().createObject(name, face);
    pivot.transform().setLocalPosition({0, 0, lift});
    Object& bar = kit.scene().createObject("Bar", pivot);
    bar.transform().setLocalPosition({0, length * 0.4f, 0});
    bar.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cube, {width, length, 0.04f}))
        .setSharedMaterial(kit.material(Surface::Metal));
    return pivot;
}

// On the tall building's east face, over the square, its face turned to the square (+x): seen from
// there, the hands' positive turn about the face's z axis goes clockwise.
void clock(CityKit& kit, Object& city) {
    Object& face = kit.scene().createObject("Clock", city);
    // North of the ramp and its landing that climb the same face.
    face.transform().setPosition({kTower.max.x + 0.08f, kTowerRoof - 3.2f, kTower.max.y - 3});
    face.transform().setRotation(Quat::lookRotation({1, 0, 0}));
    Object& dial = kit.scene().createObject("Dial", face);
    dial.transform().setLocalRotation(Quat::euler(90, 0, 0)); // the disc's axis along the face's z
    dial.addComponent<Renderer>(
            Mesh::primitive(PrimitiveKind::Cylinder, {2 * kClockRadius, 0.12f, 2 * kClockRadius}))
        .setSharedMaterial(kit.material(Surface::Marble));
    for (int mark = 0; mark < 12; ++mark) {
        Object& m = kit.scene().createObject("Mark", face);
        m.transform().setLocalRotation(Quat::euler(0, 0, 30.0f * static_cast<float>(mark)));
        Object& tick = kit.scene().createObject("Tick", m);
        tick.transform().setLocalPosition({0, kClockRadius * 0.82f, 0.07f});
        const float long_ = mark % 3 == 0 ? 0.3f : 0.16f;
        tick.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cube, {0.08f, long_, 0.03f}))
            .setSharedMaterial(kit.material(Surface::Metal));
    }
    auto& animator = face.addComponent<ClockAnimator>();
    animator.analog = true;
    animator.hours = hand(kit, face, "Hours", kClockRadius * 0.55f, 0.14f, 0.1f);
    animator.minutes = hand(kit, face, "Minutes", kClockRadius * 0.85f, 0.09f, 0.14f);
    animator.seconds = hand(kit, face, "Seconds", kClockRadius * 0.9f, 0.035f, 0.18f);
}

// On the inside of the house's east wall, facing the door in the west wall: who steps in sees himself.
void mirror(CityKit& kit, Object& city) {
    constexpr float kWidth = 1.3f, kHeight = 1.9f, kCentreY = 1.45f;
    const float wall = kHouse.max.x - 0.5f, z = kHouse.min.y + 6; // the door's middle
    Object& frame = kit.scene().createObject("Mirror Frame", city);
    frame.transform().setPosition({wall - 0.03f, kCentreY, z});
    frame
        .addComponent<Renderer>(
            Mesh::primitive(PrimitiveKind::Cube, {0.06f, kHeight + 0.16f, kWidth + 0.16f}))
        .setSharedMaterial(kit.material(Surface::Wood));

    Object& glass = kit.scene().createObject("Mirror", city);
    glass.transform().setPosition({wall - 0.065f, kCentreY, z});
    // The mirror's normal is the surface's up vector: into the room (-x).
    glass.transform().setRotation(Quat::fromToRotation(Vec3::up(), {-1, 0, 0}));
    auto material = std::make_shared<Material>("Mirror");
    material->setName("House Mirror");
    material->setColor("_Color", {0.92f, 0.95f, 0.98f, 1});
    glass.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Plane, {kHeight, 1, kWidth}))
        .setSharedMaterial(material);
    glass.addComponent<MirrorReflection>();
}

} // namespace

void buildCityDetails(CityKit& kit) {
    Object& details = kit.group("City Details");
    clock(kit, details);
    mirror(kit, details);
}

} // namespace gw::scenes
