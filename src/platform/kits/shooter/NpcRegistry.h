#pragma once
// The scene's NPC registry, on the object named "NPC Manager": the list of brains, the closest-target
// query the brains run when nothing is in sight, the player's group move, and the level flow's hook for
// removed bodies. Entries whose NPC has gone (destroyed, removed by the spawn chance, emptied) are
// skipped by every pass over the list and dropped when the list is next changed.
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/NpcHooks.h"

namespace gw {

class NpcBrain;

class NpcRegistry : public Behaviour, public NpcGroupCommand {
  public:
    const char* typeName() const override { return "NpcRegistry"; }

    // Called with the body when a dead NPC's body-removal component first runs (the level flow counts
    // enemy deaths here). Empty: nothing is counted.
    std::function<void(Object& body)> bodyRemovedHook;

    void add(NpcBrain& brain);
    void remove(NpcBrain& brain);
    bool contains(const NpcBrain& brain) const;
    // The live brains in list order; `out` is cleared first.
    void brains(std::vector<NpcBrain*>& out) const;
    std::size_t liveCount() const;

    // Whether an NPC of faction `other` is an enemy of a caller of faction `caller`.
    static bool isHostile(int caller, int other);

    // Gives the caller the nearest hostile NPC within `range`, or the player when it is nearer and
    // noticed (the caller's faction is not 1; crouching and lying prone shrink the noticing range until
    // the caller has heard the player), or the player for a hunter. Nothing changes otherwise.
    void findClosestTarget(Object& callerObject, NpcBrain& caller, Vec3 position, float range, int faction);

    // The use action on open ground: following or ordered companions of faction 1 (not led by a move
    // trigger) get `point` as their post with a run there, stop following, and the first that has a
    // reply speaks it.
    void groupMove(Vec3 point) override;

  private:
    struct Entry {
        Handle<Behaviour> owner; // reads empty once the brain is gone
        NpcBrain* brain;
    };
    void dropDead();
    std::vector<Entry> entries_;
};

} // namespace gw
