#pragma once
// Debug lines and spheres for this frame (the NPCs' sight lines): anything may add them during the
// frame's callbacks; the window build draws them over the scene; the list empties when the next frame
// starts. Capacity is kept, so a steady number of shapes allocates nothing.
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vector.h"

namespace gw {

struct DebugLine {
    Vec3 from, to;
    Color color;
};

struct DebugSphere {
    Vec3 centre;
    float radius;
    Color color;
};

class DebugShapes : public EngineSystem {
  public:
    void line(Vec3 from, Vec3 to, Color color) { lines_.push_back({from, to, color}); }
    void sphere(Vec3 centre, float radius, Color color) { spheres_.push_back({centre, radius, color}); }
    const std::vector<DebugLine>& lines() const { return lines_; }
    const std::vector<DebugSphere>& spheres() const { return spheres_; }

    void frameStart() override {
        lines_.clear();
        spheres_.clear();
    }

  private:
    std::vector<DebugLine> lines_;
    std::vector<DebugSphere> spheres_;
};

} // namespace gw
