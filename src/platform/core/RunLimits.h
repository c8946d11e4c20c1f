#pragma once
// A run of frames and the limits that end it, and what a backend must do to run one. Two backends run
// the engine: the headless runner (a fixed frame time, nothing drawn or heard) and the window (real
// time, drawn and heard).
//
// What a backend's run must do:
// 1. Before each frame, in this order, end the run when `frames` frames have run; when the real time
//    run so far, plus half a frame, passes `seconds` (so a limit of whole frames is met exactly); when
//    the BeforeFrame callback returns false; when the game has asked to quit. A backend may add stops
//    of its own (the window's close button), never leave one out.
// 2. Each frame is one Engine::step of the real time it stands for: fixed (headless) or measured from
//    the last frame (window).
// 3. The frame that spans `screenshotAt` seconds of the run is saved to `screenshotFile` as a PNG. A
//    backend that draws nothing says so in one warning line; a run that ends before that time says so
//    in one warning line.
// 4. It returns the number of frames it ran and leaves the engine as the last frame left it: quitting
//    the application is the caller's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace gw {

struct RunLimits {
    std::optional<double> seconds;       ///< stop once this much real time has run
    std::optional<std::uint64_t> frames; ///< stop after this many frames
    std::string screenshotFile;          ///< with screenshotAt: the PNG of the frame at that time
    std::optional<double> screenshotAt;  ///< seconds of real time into the run

    bool wantsScreenshot() const { return screenshotAt.has_value() && !screenshotFile.empty(); }
    // The limits of point 1: true when the run ends before a frame of `frameSeconds`, with
    // `framesRun` frames and `secondsRun` seconds of real time behind it.
    bool reached(std::uint64_t framesRun, double secondsRun, double frameSeconds) const {
        if (frames && framesRun >= *frames) return true;
        return seconds && secondsRun + frameSeconds * 0.5 > *seconds;
    }
};

// Called before every frame with the engine's real time so far; returning false ends the run.
using BeforeFrame = std::function<bool(double realTime)>;

} // namespace gw
