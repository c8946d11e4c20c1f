#pragma once
// One run of the game: the engine with the game's scenes, the settings store in the data folder, the
// console, and the backend chosen by the command line.
#include <memory>
#include <optional>

#include "Autoplay.h"
#include "CommandLine.h"
#include "Recording.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/RunLimits.h"

namespace gw::app {

class GameApp {
  public:
    // With a recording to replay, the options' seed, frame time, bot levels and limits are the
    // recording's, and the store starts as the recording's in a fresh folder.
    explicit GameApp(LaunchOptions options, std::optional<Recording> replay = std::nullopt);
    ~GameApp();
    // Runs to the end; returns the process exit code.
    int run();

    Engine& engine() { return *engine_; }
    Console& console() { return console_; }
    // Where the bot's lines go (default: stdout); its results after run() (null without --autoplay).
    void setAutoplayOutput(Autoplay::LineSink sink) { autoplayOutput_ = std::move(sink); }
    const Autoplay* autoplay() const { return autoplay_.get(); }

  private:
    void registerCommands();
    // The run's limits from the options, for either backend.
    RunLimits runLimits(const ConsoleScript& script) const;
    int runHeadless(const ConsoleScript& script);
    // The window build's real-time loop (app/WindowMode.cpp); headless when the build has no window.
    int runWindow(const ConsoleScript& script);
    // Runs the script's (or the replay's) commands due by real time `now`; false once the game quits.
    bool executeDue(const ConsoleScript& script, std::size_t& next, double now);
    void printRunHash(const char* kind, const std::string& path);

    LaunchOptions options_;
    std::optional<Recording> replay_;
    Recording record_; // filled while --record runs
    std::unique_ptr<Engine> engine_;
    Console console_;
    std::unique_ptr<Autoplay> autoplay_;
    Autoplay::LineSink autoplayOutput_;
};

// The `scene` inspector: the object tree with active flags, tags, layers and components, `depth` levels deep.
nlohmann::json sceneTreeJson(Scene& scene, int depth);

// Loads a --replay file into `replay` and points the options at it (seed, frame time, bot levels, frames,
// a fresh data folder). False with `error` when the file is unreadable.
bool prepareReplay(LaunchOptions& options, Recording& replay, std::string& error);

// Empty when --window's size fits on a screen (or there is no window build or no real screen to ask);
// otherwise why not. Asks SDL for the screens, so it runs before anything else.
std::string windowOptionProblem(const LaunchOptions& options);

// Reads an --exec file; false with `error` when it cannot be read.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

} // namespace gw::app
