#pragma once
// Every physics layer the game puts objects on, by name, and the masks built from them. The shooter
// kit relies on them (the player's body, the use action) and the scenes place their objects on them.
#include <cstdint>

namespace gw {

inline constexpr int kSceneryLayer = 0;  ///< ground, buildings, walls (the ground the use action points at)
inline constexpr int kTriggerLayer = 2;  ///< volumes that sight rays and shots pass through
inline constexpr int kTrafficLayer = 10; ///< cars, moving and parked at the kerb
inline constexpr int kPlayerLayer = 11;  ///< the player's body capsule and lean collider
inline constexpr int kNpcLayer = 13;     ///< soldiers and civilians (the use action commands them)
inline constexpr int kCoverLayer = 20;   ///< parked cars, street furniture, market stalls

constexpr std::uint32_t layerBitOf(int layer) { return 1u << layer; }

// What an NPC's sight rays stop at, and so what their shots can hit.
inline constexpr std::uint32_t kSightMask = layerBitOf(kSceneryLayer) | layerBitOf(kTrafficLayer) |
                                            layerBitOf(kPlayerLayer) | layerBitOf(kNpcLayer) |
                                            layerBitOf(kCoverLayer);
// What the third-person camera is pulled in front of: it never ends inside a wall, a car, a prop or a
// person.
inline constexpr std::uint32_t kCameraClipMask =
    layerBitOf(kSceneryLayer) | layerBitOf(kTrafficLayer) | layerBitOf(kNpcLayer) | layerBitOf(kCoverLayer);
// What the player's body collides with and its shots can hit: everything but the player itself.
inline constexpr std::uint32_t kPlayerBlockingMask = ~layerBitOf(kPlayerLayer);

static_assert(kSightMask == 1059841u, "the sight mask is part of every recorded replay");

} // namespace gw
