#pragma once
// One run of the game: the engine with the game's scenes, the settings store in the data folder, the
// console, and the backend chosen by the command line.
#include <memory>

#include "CommandLine.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"

namespace gw::app {

class GameApp {
  public:
    explicit GameApp(LaunchOptions options);
    ~GameApp();
    // Runs to the end; returns the process exit code.
    int run();

    Engine& engine() { return *engine_; }
    Console& console() { return console_; }

  private:
    void registerCommands();
    int runHeadless(const ConsoleScript& script);

    LaunchOptions options_;
    std::unique_ptr<Engine> engine_;
    Console console_;
};

// Reads an --exec file; false with `error` when it cannot be read.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

} // namespace gw::app
