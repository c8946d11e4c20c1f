#pragma once
// What the shooter kit needs from the game's player camera (which sits on the main camera object and
// implements this beside its behaviour base).
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"

namespace gw {

class CharacterModel;
class Object;

class PlayerCameraLink {
  public:
    virtual ~PlayerCameraLink() = default;
    // The player was put at `position` at once: follow without lag for a moment (the player mover).
    virtual void playerMovedInstantly(Vec3 position) = 0;
    virtual bool thirdPersonView() const = 0;
    // The character model introduces itself when it starts.
    virtual void attachCharacterModel(Object& modelObject, CharacterModel& model, bool constantLooking) = 0;
    // The player the camera follows, and the object that carries the player's weapons.
    virtual Handle<Object> followedPlayer() const = 0;
    virtual Handle<Object> playerWeapons() const = 0;
};

} // namespace gw
