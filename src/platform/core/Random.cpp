/*
 * Advances a 64-bit state linearly and scrambles the old state into a 32-bit output, from which
 * the float and integer draws are made.
 */
#include "platform/core/Random.h"

namespace gw {

void Random::setSeed(std::uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask makes the left shift 0 instead of an undefined 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float Random::value() { return static_cast<float>(next()) / 4294967295.0f; }

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    auto span = static_cast<std::uint32_t>(maxExclusive - min);
    // For range(3, 7) the span is 4, so a draw of 10 gives 3 + 10 % 4 = 5.
    return min + static_cast<int>(next() % span);
}

} // namespace gw
