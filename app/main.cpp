// gatewatch: the game. See `gatewatch --help`.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "CommandLine.h"
#include "GameApp.h"
#include "GitCommit.h"
#include "platform/core/DataFolder.h"

// Checks everything that can be checked up front, then builds the game and runs it. A refused
// command line, data folder, window size, script, output path or replay prints one reason to
// stderr and exits with 2; otherwise the exit code is the one from run().
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    gw::app::ParsedCommandLine parsed = gw::app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "gatewatch: %s\n%s", parsed.error.c_str(), gw::app::usageText());
        return 2;
    }
    if (parsed.help) {
        std::fputs(gw::app::usageText(), stdout);
        return 0;
    }
    if (parsed.version) {
        // The commit is a string, so its first character is zero when it is empty and the version
        // is then printed alone.
        if (*GW_GIT_COMMIT)
            std::printf("gatewatch %s (commit %s)\n", gw::gameVersion(), GW_GIT_COMMIT);
        else
            std::printf("gatewatch %s\n", gw::gameVersion());
        return 0;
    }
    // Missing or mismatched game data stops the run here, before the settings store is opened.
    if (std::string problem = gw::dataFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "gatewatch: %s\n", problem.c_str());
        return 2;
    }
    if (std::string problem = gw::app::windowOptionProblem(parsed.options); !problem.empty()) {
        std::fprintf(stderr, "gatewatch: %s\n", problem.c_str());
        return 2;
    }
    // The text is dropped here; reading it now only makes an unreadable script fail before the
    // game is built.
    if (!parsed.options.execFile.empty()) {
        std::string text, error;
        if (!gw::app::readScriptFile(parsed.options.execFile, text, error)) {
            std::fprintf(stderr, "gatewatch: %s\n", error.c_str());
            return 2;
        }
    }
    // Output files must be writable before anything runs, so a bad path writes nothing at all.
    for (const std::string* path :
         {&parsed.options.traceFile, &parsed.options.recordFile, &parsed.options.screenshotFile}) {
        if (path->empty()) continue;
        std::filesystem::path folder = std::filesystem::path(*path).parent_path();
        // A bare file name such as run.txt has no parent path, which stands for the current
        // folder.
        if (folder.empty()) folder = ".";
        // Asks about the folder without creating or truncating the file; a missing folder fails
        // the same test as a read-only one.
        if (::access(folder.c_str(), W_OK) != 0) {
            std::fprintf(stderr, "gatewatch: cannot write '%s': its folder is missing or read-only\n",
                         path->c_str());
            return 2;
        }
    }
    std::optional<gw::app::Recording> replay;
    if (!parsed.options.replayFile.empty()) {
        gw::app::Recording recording;
        std::string error;
        // This changes the options as well as filling the recording, so it has to come before
        // GameApp is constructed from them.
        if (!gw::app::prepareReplay(parsed.options, recording, error)) {
            std::fprintf(stderr, "gatewatch: %s\n", error.c_str());
            return 2;
        }
        replay = std::move(recording);
    }
    gw::app::GameApp app(parsed.options, std::move(replay));
    return app.run();
}
