#pragma once
// What the player side of the shooter kit needs from the NPC side, and nothing more. The NPC brain and
// the NPC registry implement these; the player finds them with getComponent / getComponentInParent, so
// a class only has to derive from the interface beside its component base.
#include "platform/math/Vector.h"

namespace gw {

// An NPC the player's use action can command (the brain).
class NpcCommandTarget {
  public:
    virtual ~NpcCommandTarget() = default;
    // True when a use press may command it now: the brain is enabled, on the player's side (faction 1)
    // and follows on use. Asked once per press, before commandFromPlayer.
    virtual bool acceptsPlayerCommand() const = 0;
    // The use action on it: called once per press (the brain's follow/stay command).
    virtual void commandFromPlayer() = 0;
};

// The scene's NPC registry as the player sees it: found on the object named "NPC Manager".
class NpcGroupCommand {
  public:
    virtual ~NpcGroupCommand() = default;
    // The use action on open ground (layer 0) at `point`: send the following companions there.
    virtual void groupMove(Vec3 point) = 0;
};

// Name of the object that carries the registry.
inline constexpr const char* kNpcRegistryObjectName = "NPC Manager";

} // namespace gw
