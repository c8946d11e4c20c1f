#pragma once
// Layers the shooter kit relies on (the scenes put their objects on them).
#include <cstdint>

namespace gw {

inline constexpr int kPlayerLayer = 11; ///< the player's body capsule and lean collider
// What the player's body collides with and its shots can hit: everything but the player itself.
inline constexpr std::uint32_t kPlayerBlockingMask = ~(1u << kPlayerLayer);

} // namespace gw
