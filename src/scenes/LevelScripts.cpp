/*
 * Builds small ready-wired objects for a level: a countdown text, a pause menu, marker arrows and
 * the player's close-range zone. Each builder creates the object, adds its components, links their
 * fields and returns a handle to the script that drives it. Two private behaviours finish the job
 * at run time: one switches a spent trigger zone back on, the other hides an arrow whose target is
 * dead.
 */
#include "scenes/LevelScripts.h"

#include <memory>

#include "platform/anim/AnimationController.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace gw::scenes {
namespace {

constexpr Color kTextColour{1, 1, 1, 1};

// Switches the sphere trigger on its object back on once it has been off for `seconds` of game time.
class TriggerRearm : public Behaviour {
  public:
    explicit TriggerRearm(float seconds) : seconds_(seconds) {}
    const char* typeName() const override { return "TriggerRearm"; }

  protected:
    void update() override {
        SphereCollider& zone = require(object().getComponent<SphereCollider>());
        if (zone.isEnabled()) {
            // A frame that finds the zone on clears the sum, so the next switch-off waits the full
            // time again.
            offFor_ = 0;
            return;
        }
        // Counts only while the zone is off. With 1.5 seconds to wait and frames of 0.5 the sum
        // goes 0.5, 1.0, 1.5, and the third frame switches the zone on.
        offFor_ += gameTime().deltaTime;
        if (offFor_ >= seconds_) zone.setEnabled(true);
    }

  private:
    float seconds_;
    float offFor_ = 0;
};

// Takes its object (an arrow over a person) away once that person is dead.
class ArrowTargetWatch : public Behaviour {
  public:
    explicit ArrowTargetWatch(Handle<NpcDamage> target) : target_(target) {}
    const char* typeName() const override { return "ArrowTargetWatch"; }

  protected:
    void update() override {
        // An empty handle is treated like a dead target, and testing it first keeps isDead from
        // being called through it.
        if (!target_ || target_->isDead()) object().setActive(false);
    }

  private:
    Handle<NpcDamage> target_;
};

Text& caption(Object& o, const char* text, int size) {
    Text& t = o.addComponent<Text>();
    t.setText(text);
    t.setFontSize(size);
    t.setColor(kTextColour);
    t.setAlignment(TextAlignment::Center);
    return t;
}

} // namespace

Handle<Timer> buildLevelTimer(Scene& scene, Object& canvas, float minutes, float seconds) {
    Object& o = scene.createObject("Timer", canvas);
    auto& rect = o.addComponent<RectLayout>();
    // Both anchors lie on the canvas's top right corner, so the offset below means 110 to the left
    // of it and 40 down.
    rect.setAnchors({1, 0}, {1, 0});
    rect.setAnchoredPosition({-110, 40});
    rect.setSize({180, 60});
    Text& text = caption(o, "", 34);
    auto& timer = o.addComponent<Timer>();
    timer.minutes = minutes;
    timer.seconds = seconds;
    timer.timerTxt = text;
    return timer;
}

Handle<PauseUnPause> buildKeyPause(Scene& scene, Object& canvas) {
    Object& menu = scene.createObject("pauseMenu", canvas);
    menu.addComponent<RectLayout>().stretch();
    menu.addComponent<Image>().setColor({0, 0, 0, 0.6f});
    Object& title = scene.createObject("Title", menu);
    title.addComponent<RectLayout>().stretch();
    caption(title, "Paused", 56);
    menu.setActive(false);
    // The script sits on an object of its own, outside the menu, so that it stays active while the
    // menu is hidden and can show it.
    auto& pause = scene.createObject("PauseUnPause").addComponent<PauseUnPause>();
    pause.pauseMenu = menu;
    return pause;
}

Handle<ArrowPointing> buildArrow(Scene& scene, Object* parent, Vec3 position) {
    Object& arrow =
        parent ? scene.createObject("ArrowPointing", *parent) : scene.createObject("ArrowPointing");
    // Set in world space, so that a parent's own place does not shift the arrow; the shaft below
    // is placed relative to it.
    arrow.transform().setPosition(position);
    auto material = std::make_shared<Material>("Standard");
    material->setName("Arrow");
    material->setColor("_Color", {1, 0.85f, 0.1f, 1});
    Object& shaft = scene.createObject("Shaft", arrow);
    shaft.transform().setLocalPosition({0, 0.6f, 0});
    shaft.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cylinder, {0.15f, 0.8f, 0.15f}))
        .setSharedMaterial(material);
    // The head points down, at what the arrow marks: two crossed triangles, so that it shows from every side.
    Mesh head =
        Mesh::triangles({{-0.3f, 0.2f, 0}, {0.3f, 0.2f, 0}, {0, -0.2f, 0}, {0, 0.2f, -0.3f}, {0, 0.2f, 0.3f}},
                        {0, 1, 2, 2, 1, 0, 3, 4, 2, 2, 4, 3});
    // The head stays at the arrow's origin, which puts its point 0.2 m below. Its mesh lists each
    // triangle in both windings, so neither side vanishes when back faces are culled.
    Object& tip = scene.createObject("Head", arrow);
    tip.addComponent<Renderer>(std::move(head)).setSharedMaterial(material);
    return arrow.addComponent<ArrowPointing>();
}

Handle<ArrowPointing> buildTargetArrow(Scene& scene, Object& target) {
    // Starts 2.4 + 1 = 3.4 m above the target's position, because the arrow sinks 1 m as it
    // settles.
    Handle<ArrowPointing> arrow =
        buildArrow(scene, &target, target.transform().position() + Vec3{0, kArrowOverHead + 1, 0});
    // The target must carry an NpcDamage component. The watch goes on the arrow's object, so only
    // the arrow is switched off, not the person.
    arrow->object().addComponent<ArrowTargetWatch>(require(target.getComponent<NpcDamage>()));
    return arrow;
}

Handle<PlayerActivities> buildCloseRangeZone(Scene& scene, Object& player, float radius, float rearmSeconds) {
    Object& zone = scene.createObject("PlayerActivities", player);
    // As a child the zone moves with the player, and with the player's layer it is treated like
    // the player wherever layers decide what meets what.
    zone.setLayer(player.layer());
    auto& trigger = zone.addComponent<SphereCollider>(radius);
    trigger.setTrigger(true);
    zone.addComponent<AnimationController>();
    // Looks up the sphere collider on its own object every frame, so the two must stay together.
    zone.addComponent<TriggerRearm>(rearmSeconds);
    return zone.addComponent<PlayerActivities>();
}

} // namespace gw::scenes
