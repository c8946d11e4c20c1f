#pragma once
// The engine's one random source (PCG32), seeded by --seed. Same seed, same sequence, on every machine.
#include <cstdint>

namespace gw {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }
    std::uint32_t next();
    float value();                        // uniform in [0, 1]
    float range(float min, float max);    // uniform in [min, max]
    int range(int min, int maxExclusive); // uniform in [min, maxExclusive); min when empty
    bool chance(float probability) { return value() < probability; }

  private:
    std::uint64_t seed_ = 0, state_ = 0, inc_ = 0;
};

} // namespace gw
