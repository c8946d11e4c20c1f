#pragma once
// The scene's NPC registry, on the object named "NPC Manager": the list of brains, the closest-target
// query the brains run when nothing is in sight, the player's group move, and the level flow's hook for
// removed bodies. Entries whose NPC has gone (destroyed, removed by the spawn chance, emptied) are
// skipped by every pass over the list and dropped when the list is next changed.
#include <cstdint>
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

    // The nearest live NPC hostile to `faction` closer than `range` to `position` (not one on `exclude`);
    // of equally near ones the earlier in the list. Positions are those at the frame's first query: the
    // answer comes from a grid of them built then (and again after the list changes), so a frame of
    // queries costs about the number of NPCs, not its square. `distanceFound`, when given, gets the
    // found one's distance (`range` when none).
    NpcBrain* closestHostile(const Object* exclude, Vec3 position, float range, int faction,
                             float* distanceFound = nullptr);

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
    void buildGrid();
    std::vector<Entry> entries_;

    // The grid: square cells over the live NPCs' ground plane (x, z), their items stored cell by cell.
    struct GridItem {
        Vec3 position;
        std::size_t entry; // index into entries_
    };
    std::vector<GridItem> items_;
    std::vector<std::uint32_t> cellStart_;     // items_ of cell c: [cellStart_[c], cellStart_[c + 1])
    std::vector<std::uint32_t> cellOf_, next_; // scratch while building
    std::vector<GridItem> sorted_;
    float gridX_ = 0, gridZ_ = 0, cellSize_ = 1;
    int columns_ = 0, rows_ = 0;
    long long gridFrame_ = -1; // frame the grid was built in; -1: build at the next query
};

} // namespace gw
