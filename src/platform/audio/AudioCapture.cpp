/*
 * Keeps a ring in which frame number n sits at slot n modulo the capacity, so the one running
 * total is write position, frame count and end bound for readers at once. Both read and peakSince
 * first move their start up to firstHeldFrame, so they never take an overwritten slot for an older
 * frame, and with a total of 0 they do not touch the ring, which may still be empty.
 */
#include "platform/audio/AudioCapture.h"

#include <algorithm>
#include <cmath>

namespace gw {

AudioCapture::AudioCapture(int capacityFrames) : capacity_(std::max(capacityFrames, 1)) {}

void AudioCapture::write(const float* stereo, int frames) {
    if (frames <= 0) return;
    // Made at the first write: a run that mixes no sound never pays for the megabytes.
    if (ring_.empty()) ring_.resize(2 * static_cast<size_t>(capacity_));
    // Only the newest `capacity_` frames can survive a long write.
    if (frames > capacity_) {
        // With a capacity of 4 and 6 frames given, the first 2 are skipped yet still counted, so
        // the 4 kept land under their true numbers.
        stereo += 2 * static_cast<size_t>(frames - capacity_);
        total_ += static_cast<uint64_t>(frames - capacity_);
        frames = capacity_;
    }
    for (int f = 0; f < frames; ++f) {
        const size_t slot = 2 * static_cast<size_t>(total_ % static_cast<uint64_t>(capacity_));
        ring_[slot] = stereo[2 * f];
        ring_[slot + 1] = stereo[2 * f + 1];
        ++total_;
    }
}

void AudioCapture::clear() {
    total_ = 0;
    std::fill(ring_.begin(), ring_.end(), 0.0f);
}

uint64_t AudioCapture::firstHeldFrame() const {
    return total_ > static_cast<uint64_t>(capacity_) ? total_ - static_cast<uint64_t>(capacity_) : 0;
}

int AudioCapture::read(uint64_t from, float* out, int frames) const {
    from = std::max(from, firstHeldFrame());
    int n = 0;
    for (uint64_t f = from; f < total_ && n < frames; ++f, ++n) {
        const size_t slot = 2 * static_cast<size_t>(f % static_cast<uint64_t>(capacity_));
        out[2 * n] = ring_[slot];
        out[2 * n + 1] = ring_[slot + 1];
    }
    return n;
}

float AudioCapture::peakSince(uint64_t from) const {
    float peak = 0;
    for (uint64_t f = std::max(from, firstHeldFrame()); f < total_; ++f) {
        const size_t slot = 2 * static_cast<size_t>(f % static_cast<uint64_t>(capacity_));
        peak = std::max({peak, std::fabs(ring_[slot]), std::fabs(ring_[slot + 1])});
    }
    return peak;
}

} // namespace gw
