#include "platform/kits/shooter/NpcRegistry.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/PlayerWalker.h"

namespace gw {

void NpcRegistry::add(NpcBrain& brain) {
    dropDead();
    entries_.push_back({Handle<Behaviour>(brain.npcBehaviour()), &brain});
}

void NpcRegistry::remove(NpcBrain& brain) {
    dropDead();
    std::erase_if(entries_, [&brain](const Entry& e) { return e.brain == &brain; });
}

bool NpcRegistry::contains(const NpcBrain& brain) const {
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
    std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
}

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

void NpcRegistry::findClosestTarget(Object& callerObject, NpcBrain& caller, Vec3 position, float range,
                                    int faction) {
    float best = range;
    NpcBrain* chosen = nullptr;
    for (const Entry& e : entries_) {
        Behaviour* owner = e.owner.get();
        if (!owner || &owner->object() == &callerObject) continue;
        const float d = distance(position, owner->transform().position());
        if (d < range && d < best && isHostile(faction, e.brain->npcFaction())) {
            chosen = e.brain;
            best = d;
        }
    }

    if (faction != 1) {
        if (const PlayerWalker* walker = caller.npcPlayerWalker()) {
            const float p = distance(position, walker->transform().position());
            float noticed = range;
            if (!caller.npcHeardPlayer()) {
                if (walker->crouched) noticed = range * caller.npcSneakRangeFactor();
                if (walker->prone) noticed = range * caller.npcSneakRangeFactor() * 0.75f;
            }
            if (p < noticed && p < best) {
                caller.npcTargetPlayer("query");
                return;
            }
        }
    }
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
        const Entry e = entries_[i];
        if (!e.owner) continue;
        NpcBrain& brain = *e.brain;
        if (brain.npcLeadsPlayer() || brain.npcFaction() != 1 || !brain.npcFollowingOrOrdered()) continue;
        brain.npcGoToPosition(point, true);
        brain.npcStopFollowing();
        if (spoken || (!brain.npcMoveToClip(true) && !brain.npcMoveToClip(false))) continue;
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
