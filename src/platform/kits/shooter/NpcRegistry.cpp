/*
 * Keeps the list of NPC brains and finds the nearest enemy among them through a grid built at most
 * once per frame unless the list changes. Grid items refer to entries_ by index, so add, remove
 * and dropDead reset gridFrame_ and the next closestHostile call runs buildGrid again.
 * findClosestTarget uses that query to choose between an NPC and the player, while groupMove walks
 * the list directly. The owner handle is tested before a brain is used, since an NPC can go after
 * it was listed or placed in the grid.
 */
#include "platform/kits/shooter/NpcRegistry.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/PlayerWalker.h"

namespace gw {

void NpcRegistry::add(NpcBrain& brain) {
    dropDead();
    // The new NPC is not in the present grid, so without this reset queries would miss it until
    // the next frame.
    gridFrame_ = -1;
    entries_.push_back({Handle<Behaviour>(brain.npcBehaviour()), &brain});
}

void NpcRegistry::remove(NpcBrain& brain) {
    dropDead();
    gridFrame_ = -1;
    std::erase_if(entries_, [&brain](const Entry& e) { return e.brain == &brain; });
}

bool NpcRegistry::contains(const NpcBrain& brain) const {
    // The pointer alone is not enough: an entry whose owner has gone keeps its old brain pointer
    // until the next dropDead.
    return std::any_of(entries_.begin(), entries_.end(),
                       [&brain](const Entry& e) { return e.brain == &brain && e.owner; });
}

void NpcRegistry::brains(std::vector<NpcBrain*>& out) const {
    out.clear();
    for (const Entry& e : entries_)
        if (e.owner) out.push_back(e.brain);
}

std::size_t NpcRegistry::liveCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.owner); }));
}

void NpcRegistry::dropDead() {
    // Erasing shifts later entries down, so the indexes held by grid items would name the wrong
    // NPCs.
    if (std::erase_if(entries_, [](const Entry& e) { return !e.owner; }) > 0) gridFrame_ = -1;
}

// Hostility need not be mutual: caller 3 treats faction 0 as an enemy, while caller 0 has no
// enemies. No faction is hostile to itself.
bool NpcRegistry::isHostile(int caller, int other) {
    switch (caller) {
    case 1:
        return other == 2 || other == 3;
    case 2:
        return other == 1 || other == 3;
    case 3:
        return other != 3;
    default:
        return false;
    }
}

void NpcRegistry::buildGrid() {
    items_.clear();
    float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Behaviour* owner = entries_[i].owner.get();
        if (!owner) continue;
        const Vec3 p = owner->transform().position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue; // never nearest
        items_.push_back({p, i});
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    // About two NPCs a cell, however spread out they are, and no more than 4,096 cells along a side.
    const float width = items_.empty() ? 0 : maxX - minX, depth = items_.empty() ? 0 : maxZ - minZ;
    const float count = static_cast<float>(std::max<std::size_t>(items_.size(), 1));
    // Fifty NPCs over 100 by 100 metres give sqrt(10000 * 2 / 50) = 20, so 6 by 6 cells. The 0.5
    // floor stops cells shrinking when NPCs crowd together, and the last term takes over for long,
    // thin spreads, whose area is small for their length.
    cellSize_ =
        std::max({std::sqrt(std::max(width * depth, 1.0f) * 2 / count), 0.5f, std::max(width, depth) / 4096});
    // With no items the minima are still infinite; zeros make the grid one empty cell.
    gridX_ = items_.empty() ? 0 : minX;
    gridZ_ = items_.empty() ? 0 : minZ;
    columns_ = static_cast<int>(width / cellSize_) + 1;
    rows_ = static_cast<int>(depth / cellSize_) + 1;
    // A counting sort by cell keeps each cell's items in list order.
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    cellStart_.assign(cells + 1, 0);
    cellOf_.resize(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The min keeps rounding from putting an item on the far edge one column past the last.
        const int cx = std::min(static_cast<int>((items_[i].position.x - gridX_) / cellSize_), columns_ - 1);
        const int cz = std::min(static_cast<int>((items_[i].position.z - gridZ_) / cellSize_), rows_ - 1);
        cellOf_[i] = static_cast<std::uint32_t>(cz * columns_ + cx);
        // Counting one slot ahead lets the running sum turn counts into starts: cells holding 2, 0
        // and 1 items end up as 0, 2, 2, 3, so cell 1 is the empty range [2, 2).
        ++cellStart_[cellOf_[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    sorted_.resize(items_.size());
    // Write cursors are a copy, because advancing cellStart_ itself would destroy the ranges that
    // queries read.
    next_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < items_.size(); ++i)
        sorted_[next_[cellOf_[i]]++] = items_[i];
    items_.swap(sorted_);
}

NpcBrain* NpcRegistry::closestHostile(const Object* exclude, Vec3 position, float range, int faction,
                                      float* distanceFound) {
    const long long frame = engine().time().frameCount;
    if (gridFrame_ != frame) {
        buildGrid();
        gridFrame_ = frame;
    }
    // Written as a negated comparison so that a NaN range is refused too.
    if (items_.empty() || !(range > 0) || !std::isfinite(position.x) || !std::isfinite(position.z))
        return nullptr;
    // Cells ring by ring around the one `position` falls in (which may lie outside the grid).
    constexpr float kFar = 1e6f;
    // floor puts a position half a cell left of the grid in column -1, where a bare cast would
    // give 0. The clamp keeps the value within what an int can hold.
    const int cx = static_cast<int>(std::floor(std::clamp((position.x - gridX_) / cellSize_, -kFar, kFar)));
    const int cz = static_cast<int>(std::floor(std::clamp((position.z - gridZ_) / cellSize_, -kFar, kFar)));
    float best = range;
    std::size_t bestEntry = 0;
    NpcBrain* chosen = nullptr;
    // Takes a cell that must lie inside the grid. Distances use the positions stored at the build,
    // but the owner is tested again because it may have gone since.
    const auto visit = [&](int x, int z) {
        const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(columns_) + x;
        for (std::uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
            const GridItem& item = items_[i];
            const Entry& e = entries_[item.entry];
            Behaviour* owner = e.owner.get();
            if (!owner || &owner->object() == exclude || !isHostile(faction, e.brain->npcFaction())) continue;
            const float d = distance(position, item.position);
            // Rings do not follow list order, so ties are settled by entry index. Testing chosen
            // keeps out an NPC at exactly range, which is where best starts.
            if (d < best || (d == best && chosen && item.entry < bestEntry)) {
                best = d;
                bestEntry = item.entry;
                chosen = e.brain;
            }
        }
    };
    // Skips rings that miss the grid: with 6 columns and cx = 9, ring 4 is the first to reach
    // column 5. A result of 0 means the starting cell is inside, so ring 0 needs no bounds checks.
    const int first = std::max({0, -cx, cx - (columns_ - 1), -cz, cz - (rows_ - 1)});
    for (int r = first;; ++r) {
        if (r == 0) {
            visit(cx, cz);
        } else {
            for (int x = std::max(cx - r, 0); x <= std::min(cx + r, columns_ - 1); ++x) {
                if (cz - r >= 0) visit(x, cz - r);
                if (cz + r < rows_) visit(x, cz + r);
            }
            // The two side columns leave out the corners, which the rows above have already
            // visited.
            for (int z = std::max(cz - r + 1, 0); z <= std::min(cz + r - 1, rows_ - 1); ++z) {
                if (cx - r >= 0) visit(cx - r, z);
                if (cx + r < columns_) visit(cx + r, z);
            }
        }
        // Everything not yet looked at lies beyond the scanned square's nearest side that has cells past
        // it; stop once that is farther than the best so far (less a hair for rounding).
        float beyond = INFINITY;
        // With 20 m cells from 0 and position.x = 50, ring 1 has scanned x from 20 to 80, leaving
        // 30 m on either side. Ground distance never exceeds the full distance, so it is a valid
        // lower bound.
        if (cx - r > 0)
            beyond = std::min(beyond, position.x - (gridX_ + static_cast<float>(cx - r) * cellSize_));
        if (cx + r < columns_ - 1)
            beyond = std::min(beyond, gridX_ + static_cast<float>(cx + r + 1) * cellSize_ - position.x);
        if (cz - r > 0)
            beyond = std::min(beyond, position.z - (gridZ_ + static_cast<float>(cz - r) * cellSize_));
        if (cz + r < rows_ - 1)
            beyond = std::min(beyond, gridZ_ + static_cast<float>(cz + r + 1) * cellSize_ - position.z);
        // An infinite value means no cells are left on any side, which also ends the loop when
        // nothing was found.
        if (beyond == INFINITY || beyond - 1e-3f > best) break;
    }
    if (distanceFound) *distanceFound = best;
    return chosen;
}

void NpcRegistry::findClosestTarget(Object& callerObject, NpcBrain& caller, Vec3 position, float range,
                                    int faction) {
    // Starts at range so the player comparison below still works when closestHostile returns early
    // without writing a distance.
    float best = range;
    NpcBrain* chosen = closestHostile(&callerObject, position, range, faction, &best);

    if (faction != 1) {
        if (const PlayerWalker* walker = caller.npcPlayerWalker()) {
            const float p = distance(position, walker->transform().position());
            float noticed = range;
            if (!caller.npcHeardPlayer()) {
                // Prone overrides crouched: with range 40 and a factor of 0.5, a crouching player
                // is noticed within 20 and a prone one within 15.
                if (walker->crouched) noticed = range * caller.npcSneakRangeFactor();
                if (walker->prone) noticed = range * caller.npcSneakRangeFactor() * 0.75f;
            }
            // Both tests are strict, so at equal distance the hostile NPC wins over the player.
            if (p < noticed && p < best) {
                caller.npcTargetPlayer("query");
                return;
            }
        }
    }
    // Reached for faction 1 as well, and tested before chosen, so a hunter takes the player even
    // when a hostile NPC is nearer.
    if (caller.npcHuntsPlayer()) {
        caller.npcTargetPlayer("query");
        return;
    }
    if (chosen) {
        caller.npcTargetNpc(*chosen, "query");
        if (!caller.npcIsCivilian()) caller.npcSetAimPoint(chosen->npcEyePoint());
    }
}

void NpcRegistry::groupMove(Vec3 point) {
    bool spoken = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The index and the copied entry stay usable if a brain call changes entries_, where an
        // iterator or reference could dangle.
        const Entry e = entries_[i];
        if (!e.owner) continue;
        NpcBrain& brain = *e.brain;
        if (brain.npcLeadsPlayer() || brain.npcFaction() != 1 || !brain.npcFollowingOrOrdered()) continue;
        brain.npcGoToPosition(point, true);
        brain.npcStopFollowing();
        if (spoken || (!brain.npcMoveToClip(true) && !brain.npcMoveToClip(false))) continue;
        // Set before the voice and clip are checked, so at most one companion per order tries to
        // reply.
        spoken = true;
        AudioSource* voice = brain.npcVoice();
        // The audio's own draws: a reply never shifts the game's.
        Random& dice = engine().system<AudioSystem>().variety();
        AudioClipPtr clip = brain.npcMoveToClip(dice.value() > 0.5f);
        if (!voice || !clip) continue;
        voice->setClip(clip);
        voice->setPitch(dice.range(0.94f, 1.0f));
        voice->setSpatialBlend(0);
        voice->playOneShot(clip);
    }
}

} // namespace gw
