#pragma once
// World-space debug lines (sight rays, paths, patrol routes) that behaviours add while they run. The
// window build draws them over the screen cameras' passes while its console toggle is on; headless they
// are only kept. A line lasts for the frame it was added in, or for `seconds` of real time.
//
//   gw::debugLines().add(eyes, target, {1, 0, 0, 1});          // this frame only
//   gw::debugLines().add(from, to, {0, 1, 0, 1}, 2.0f);        // two seconds
#include <cstddef>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vector.h"

namespace gw {

struct DebugLine {
    Vec3 from;
    Vec3 to;
    Color color;
    float secondsLeft = 0; ///< real seconds still to show after this frame
};

class DebugLines : public EngineSystem {
  public:
    // Lines kept at once; further adds are dropped (one warning line), so a loop that forgets its
    // duration cannot grow the list without end.
    static constexpr std::size_t kMaxLines = 65536;

    DebugLines() { lines_.reserve(1024); }

    void add(Vec3 from, Vec3 to, Color color, float seconds = 0);
    void clear() { lines_.clear(); }
    const std::vector<DebugLine>& lines() const { return lines_; }

    // Ages the lines by the frame's real time and drops the ones whose time is up.
    void frameStart() override;

  private:
    std::vector<DebugLine> lines_;
    bool warnedFull_ = false;
};

// The current engine's debug lines.
DebugLines& debugLines();

} // namespace gw
