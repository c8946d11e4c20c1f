#pragma once
// On-screen captions: short lines naming who speaks or where a sound comes from, shown at the bottom of
// the screen for a few seconds of real time (a paused game keeps its captions readable). The game
// decides what gets a caption; this model keeps the lines, and the HUD shows them.
//
// Each line shown writes the trace event "caption shown" with its speaker and text. The same speaker
// and text shown again while on screen only extend the line's time (steady footsteps give one line).
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/EngineSystem.h"

namespace gw {

struct CaptionLine {
    std::string speaker; ///< who speaks, or the direction of a sound ("behind"); may be empty
    std::string text;
    double until = 0; ///< real seconds since start-up when it leaves the screen
};

class CaptionSystem : public EngineSystem {
  public:
    static constexpr std::size_t kMaxLines = 3; ///< the oldest line gives way to a new one
    static constexpr float kDefaultSeconds = 3.5f;

    void show(std::string_view speaker, std::string_view text, float seconds = kDefaultSeconds);
    // Oldest first.
    std::span<const CaptionLine> lines() const { return {lines_.data(), count_}; }
    // "Speaker: text" (or the text alone), one line per caption, for the HUD's text widget.
    void format(std::string& out) const;
    void clear() { count_ = 0; }

    void frameStart() override;
    void sceneUnloaded(Scene& scene) override;

  private:
    // Slots are reused, so a steady stream of captions allocates nothing once the strings have grown.
    std::array<CaptionLine, kMaxLines> lines_;
    std::size_t count_ = 0;
};

} // namespace gw
