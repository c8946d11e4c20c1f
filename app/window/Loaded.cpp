// The game's window backend: the module loaded from beside the executable (the build tree) or from its
// install folder, found from the executable's own path like the game's data.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "WindowBackend.h"

namespace gw::app {
namespace {

struct Loaded {
    const WindowBackend* backend = nullptr;
    std::string problem;
};

Loaded load() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::string tried;
    for (const std::filesystem::path& file :
         {folder / GW_WINDOW_MODULE, (folder / GW_INSTALLED_WINDOW_MODULE_FROM_BIN).lexically_normal()}) {
        // Its symbols resolve now, against the game's own: a module that does not fit fails here.
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            if (std::filesystem::exists(file))
                return {nullptr,
                        "the window backend '" + file.string() + "' does not load: " + (why ? why : "")};
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        using Entry = const WindowBackend* (*)();
        if (auto entry = reinterpret_cast<Entry>(::dlsym(module, "gw_window_backend"))) return {entry(), {}};
        return {nullptr, "the window backend '" + file.string() + "' has no entry point"};
    }
    return {nullptr, "no window backend found (looked for " + tried + ")"};
}

} // namespace

const WindowBackend* windowBackend(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.backend) error = loaded.problem;
    return loaded.backend;
}

} // namespace gw::app
