#include "platform/core/DataFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace gw {
namespace {

std::mutex folderMutex;
std::filesystem::path cachedFolder;

std::filesystem::path searchDataFolder() {
    if (const char* fromEnvironment = std::getenv("GATEWATCH_DATA_DIR"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = executable.parent_path().parent_path() / "share" / "gatewatch";
        if (std::filesystem::is_directory(installed, error)) return installed;
    }
    return GW_SOURCE_DATA_DIR;
}

} // namespace

const std::filesystem::path& gameDataFolder() {
    std::lock_guard lock(folderMutex);
    if (cachedFolder.empty()) cachedFolder = searchDataFolder();
    return cachedFolder;
}

std::filesystem::path assetPath(std::string_view relative) { return gameDataFolder() / "assets" / relative; }

void setGameDataFolder(std::filesystem::path folder) {
    std::lock_guard lock(folderMutex);
    cachedFolder = std::move(folder);
}

} // namespace gw
