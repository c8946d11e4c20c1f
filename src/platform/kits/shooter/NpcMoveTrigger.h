#pragma once
// A move trigger: a trigger volume that sends one NPC to a destination when the player stands in it, so
// a chain of them makes the NPC lead the player from point to point.
//
// On its first run it marks its NPC as led (left out of group moves, no longer a companion); a trigger
// that is not the starting one of its chain then deactivates itself until the previous one activates it.
// While a body tagged "Player" stays in the volume, and the NPC's brain is enabled and not already sent
// by a trigger: the NPC gets the destination as its post (running when `run`), speaks one of the reply
// clips, the next trigger is activated and the NPC counts as followed. From then on, every frame, once
// the NPC is within its arrival radius of the destination, it turns to the player (speed 10, 2 s), is no
// longer followed, and this trigger deactivates itself.
//
// The trigger's own collider (isTrigger) sits on this object. A missing NPC, brain or destination is
// logged when the trigger first runs; the trigger then does nothing.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"

namespace gw {

// What a move trigger needs from an NPC's brain; the brain derives from it beside its component base.
class NpcMoveTarget {
  public:
    virtual ~NpcMoveTarget() = default;
    virtual bool triggerTargetEnabled() const = 0; ///< the brain is enabled
    virtual void triggerLeadsPlayer() = 0;         ///< led by a chain: out of group moves, not a companion
    virtual bool triggerFollowed() const = 0;      ///< a trigger has sent it and waits for its arrival
    virtual void setTriggerFollowed(bool followed) = 0;
    virtual float triggerArrivalRadius() const = 0; ///< a destination closer than this is reached
    virtual void triggerGoTo(Vec3 position, bool run) = 0;
    // Clears the brain's request to cancel turns, then turns it towards `position` (not attacking).
    virtual void triggerTurnTowards(Vec3 position, float rotationSpeed, float turnTimer) = 0;
    virtual void triggerSpeak(const AudioClipPtr& clip) = 0; ///< a voice line, as the brain speaks
};

class NpcMoveTrigger : public Behaviour {
  public:
    const char* typeName() const override { return "NpcMoveTrigger"; }

    // --- Set by the scene ---
    Handle<Object> npc;         ///< the NPC it moves; its brain is found on it
    Handle<Object> destination; ///< where it sends the NPC
    bool run = true;            ///< a commanded run (false: the NPC walks there as a new post)
    std::vector<AudioClipPtr> replyClips;
    Handle<Object> nextTrigger; ///< optional: activated when this one sends the NPC
    bool startingTrigger = false;

    // The NPC was sent and its arrival is awaited.
    bool waitingForArrival() const { return waiting_; }

  protected:
    void start() override;
    void update() override;
    void onTriggerStay(Collider& other) override;

  private:
    NpcMoveTarget* target() const;

    Handle<Object> player_; // the body that set the NPC going: it is turned to on arrival
    bool ready_ = false;
    bool waiting_ = false;
};

} // namespace gw
