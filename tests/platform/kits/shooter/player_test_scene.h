#pragma once
// A small yard for the player tests: a 60 m ground slab (top at y = 0), the player rig standing on it at
// the origin facing +z, and helpers for walls, ledges and a target box that can be shot to death.
#include "support/EngineFixture.h"

#include "platform/kits/shooter/Damageable.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/physics/Collider.h"

namespace gw::test {

// A target with hit points, hurt through the kit's damage interface.
class TargetBox : public Behaviour, public Damageable {
  public:
    float hitPoints = 100;
    int hits = 0;
    Object* lastAttacker = nullptr;
    DamageKind lastKind = DamageKind::Cheat;
    void applyDamage(float amount, Vec3, Object* attacker, DamageKind kind) override {
        if (hitPoints <= 0) return;
        ++hits;
        lastAttacker = attacker;
        lastKind = kind;
        hitPoints = std::max(0.0f, hitPoints - amount);
    }
    float currentHitPoints() const override { return hitPoints; }
};

class PlayerYard : public EngineFixture {
  protected:
    // Every slot owned, the rifle (slot 1) first, unless a test gives its own loadout.
    explicit PlayerYard(std::function<void(WeaponInventory&)> loadout = [](WeaponInventory& inv) {
        for (int i = 0; i < 5; ++i)
            inv.setOwned(i, true);
        inv.firstWeapon = 1;
    }) {
        box("Ground", {0, -0.5f, 0}, {60, 1, 60});
        rig = buildPlayerRig(*scene, {0, 1.05f, 0}, std::move(loadout));
    }

    Object& box(std::string name, Vec3 centre, Vec3 size, int layer = 0) {
        Object& o = create(std::move(name));
        o.setLayer(layer);
        o.transform().setPosition(centre);
        o.addComponent<BoxCollider>(size).setStatic(true);
        return o;
    }
    TargetBox& target(Vec3 centre) {
        Object& o = box("Target", centre, {1, 1, 1}, 10);
        return o.addComponent<TargetBox>();
    }
    Vec3 position() const { return rig.player->transform().position(); }
    float feet() const { return position().y - rig.walker->capsuleHeight() * 0.5f; }
    PlayerWalker& walker() { return *rig.walker; }
    ShooterPlayer& player() { return *rig.shooter; }
    WeaponInventory& inventory() { return *rig.inventory; }
    Input& input() { return engine.input(); }
    // Presses a key for one frame and steps it.
    void tapAndStep(std::string_view key) {
        input().tap(key);
        stepFrames(1);
    }

    PlayerRig rig;
};

} // namespace gw::test
