/*
 * Finds the folder with the game's data, remembers it together with how it was found, and checks
 * that it fits this build. The search runs on the first request, and again after the override is
 * set to an empty path, since an empty cached folder means not searched yet. One mutex guards the
 * cached pair, and the check asks for the folder first so that its explanation is filled in.
 */
#include "platform/core/DataFolder.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

namespace gw {
namespace {

namespace fs = std::filesystem;

struct FoundFolder {
    fs::path folder;
    const char* how = ""; ///< how the search came to it, for the error line
};

std::mutex folderMutex;
FoundFolder cached;

bool isInside(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    // A path outside starts with two dots: /b/build/bin/game against /b/build gives bin/game,
    // against /b/other it gives ../build/bin/game. Comparing whole parts keeps /b/build2 from
    // passing as inside /b/build.
    const fs::path relative = path.lexically_relative(fs::weakly_canonical(folder, error));
    return !error && !relative.empty() && *relative.begin() != "..";
}

FoundFolder searchDataFolder() {
    // An empty variable counts as unset. A set one is taken as it is; dataFolderProblem reports it
    // when it is wrong.
    if (const char* fromEnvironment = std::getenv("GATEWATCH_DATA_DIR"); fromEnvironment && *fromEnvironment)
        return {fromEnvironment, "set by GATEWATCH_DATA_DIR"};
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return {GW_SOURCE_DATA_DIR, "the source tree (the executable's path is unknown)"};
    const fs::path installed = (executable.parent_path() / GW_INSTALLED_DATA_FROM_BIN).lexically_normal();
    if (fs::is_directory(installed, error)) return {installed, "beside the executable"};
    if (isInside(executable, GW_BUILD_TREE_DIR)) return {GW_SOURCE_DATA_DIR, "the source tree of this build"};
    return {installed, "beside the executable"};
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return {};
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    // Trimming lets a VERSION file with Windows line ends match, as the trailing carriage return
    // is cut.
    return first == std::string::npos ? std::string{} : line.substr(first, last - first + 1);
}

} // namespace

const std::filesystem::path& gameDataFolder() {
    std::lock_guard lock(folderMutex);
    if (cached.folder.empty()) cached = searchDataFolder();
    return cached.folder;
}

std::filesystem::path assetPath(std::string_view relative) { return gameDataFolder() / "assets" / relative; }

void setGameDataFolder(std::filesystem::path folder) {
    std::lock_guard lock(folderMutex);
    cached = {std::move(folder), "set by the program"};
}

const char* gameVersion() { return GW_VERSION; }

std::string dataFolderProblem() {
    const fs::path folder = gameDataFolder();
    std::string how;
    {
        // Locked only now, as gameDataFolder takes the same mutex itself and one thread must not
        // lock a std::mutex twice.
        std::lock_guard lock(folderMutex);
        how = cached.how;
    }
    const std::string where = "'" + folder.string() + "' (" + how + ")";
    const std::string remedy =
        "; reinstall the game, or set GATEWATCH_DATA_DIR to a data folder of version " +
        std::string(gameVersion());
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return "no game data: looked in " + where +
               (fs::exists(folder, error) ? ", which is not a folder" : ", which does not exist") + remedy;
    const fs::path stamp = folder / "VERSION";
    if (!fs::is_regular_file(stamp, error))
        return "no game data: looked in " + where + ", which has no VERSION file" + remedy;
    const std::string version = firstLine(stamp);
    if (version != gameVersion())
        return "the game data in " + where + " is version '" + version + "', this game is " + gameVersion() +
               remedy;
    return {};
}

} // namespace gw
