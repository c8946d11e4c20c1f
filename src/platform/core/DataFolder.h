#pragma once
// Where the game's read-only data lives: the folder that holds `assets/` (models, clips, textures)
// and a `VERSION` file naming the game version the data belongs to.
//
// Found once, in this order:
//   1. $GATEWATCH_DATA_DIR, when set (development: point a build at another checkout's data);
//   2. the install layout beside the executable (<prefix>/bin/../share/gatewatch), when that folder
//      exists, so a relocated prefix works;
//   3. the source tree the build came from, when the executable sits in its build tree;
//   4. otherwise the install layout again: an installed game whose data is missing says so through
//      dataFolderProblem() instead of quietly running on some other tree's data.
// The result is cached for the process; tests may point it elsewhere with setGameDataFolder.
// Nothing here reads or writes the settings store (that lives in the per-user --data-dir).
#include <filesystem>
#include <string>
#include <string_view>

namespace gw {

const std::filesystem::path& gameDataFolder();
// gameDataFolder() / "assets" / relative, e.g. assetPath("characters/soldier.gltf").
std::filesystem::path assetPath(std::string_view relative);
// Overrides the folder for this process (tests); an empty path goes back to the search above.
void setGameDataFolder(std::filesystem::path folder);

// The game's version, e.g. "0.1.0": the first line of the source tree's VERSION file at build time.
const char* gameVersion();
// Empty when the data folder is there and its VERSION file names gameVersion(); otherwise one line
// saying where the game looked (and how it found that folder) and what was wrong. The game checks
// this at start-up, before anything opens the settings store.
std::string dataFolderProblem();

} // namespace gw
