#pragma once
// Where the game's read-only data lives: the folder that holds `assets/` (models, clips, textures).
//
// Found once, in this order:
//   1. $GATEWATCH_DATA_DIR, when set (development: point a build at another checkout's data);
//   2. <folder of the executable>/../share/gatewatch, when it exists (an installed game, so a
//      relocated prefix works);
//   3. the source tree the build came from (running from the build tree).
// The result is cached for the process; tests may point it elsewhere with setGameDataFolder.
// Nothing here reads or writes the settings store (that lives in the per-user --data-dir).
#include <filesystem>
#include <string_view>

namespace gw {

const std::filesystem::path& gameDataFolder();
// gameDataFolder() / "assets" / relative, e.g. assetPath("characters/soldier.gltf").
std::filesystem::path assetPath(std::string_view relative);
// Overrides the folder for this process (tests); an empty path goes back to the search above.
void setGameDataFolder(std::filesystem::path folder);

} // namespace gw
