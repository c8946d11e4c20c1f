#pragma once
// World-space debug labels (an NPC's routine and target over its head) and the list they make, for the
// window build's debug overlay. While shown, the source set by the owner refills them once a frame,
// after the late per-frame calls, so they describe the frame being drawn; hidden, nothing runs.
//
//   labels.setSource([](gw::DebugLabels& out) { out.add({0, 2, 0}, "Guard: Patrol", {1, 1, 0, 1}); });
//   labels.setShown(true);
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vector.h"

namespace gw {

struct DebugLabel {
    Vec3 position;
    std::string text;
    Color color;
};

class DebugLabels : public EngineSystem {
  public:
    using Source = std::function<void(DebugLabels& out)>;

    bool shown() const { return shown_; }
    // Hiding drops the labels.
    void setShown(bool shown);
    void setSource(Source source) { source_ = std::move(source); }

    // Called by the source: one label for this frame (entries and their text buffers are reused).
    void add(Vec3 position, std::string_view text, Color color);
    std::span<const DebugLabel> labels() const { return {labels_.data(), count_}; }

    void afterLateUpdate(float dt) override;

  private:
    Source source_;
    std::vector<DebugLabel> labels_;
    std::size_t count_ = 0;
    bool shown_ = false;
};

// The current engine's debug labels.
DebugLabels& debugLabels();

} // namespace gw
