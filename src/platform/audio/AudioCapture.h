#pragma once
// What a player would hear, for headless runs and tests: the last few seconds of the mixer's
// interleaved stereo output, addressed by absolute frame number since the capture began.
#include <cstdint>
#include <vector>

namespace gw {

class AudioCapture {
  public:
    explicit AudioCapture(int capacityFrames = 10 * 48000);

    // Appends interleaved stereo frames; the oldest fall out once the capacity is reached.
    void write(const float* stereo, int frames);
    void clear();

    // Frames written since the start (or the last clear); the next frame written gets this number.
    uint64_t totalFrames() const { return total_; }
    // The oldest frame number still held.
    uint64_t firstHeldFrame() const;
    // Copies up to `frames` frames starting at frame number `from` (moved forward to the oldest one
    // still held) into `out`; returns how many were copied.
    int read(uint64_t from, float* out, int frames) const;
    // Largest absolute sample value from frame `from` (clipped as in read) to the newest.
    float peakSince(uint64_t from) const;

  private:
    std::vector<float> ring_; // interleaved stereo, capacity * 2 (empty until the first write)
    int capacity_;
    uint64_t total_ = 0;
};

} // namespace gw
