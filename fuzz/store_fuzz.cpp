// Fuzzes opening a settings file: the input is the file's bytes. The store must open it or move it aside,
// then work as an empty store, never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (gw::Log::setSink([](gw::LogLevel, std::string_view) {}), true);
    (void)quiet;
    namespace fs = std::filesystem;
    static const fs::path dir =
        fs::temp_directory_path() / ("gatewatch-store-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / std::string(gw::SettingsStore::kFileName), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        gw::SettingsStore store(dir);
        store.getInt("levelno");
        store.getText("UserPref");
        store.setInt("Coins", 100);
        if (store.getInt("Coins") != 100) __builtin_trap(); // a write always lands
        store.entries();
    }
    fs::remove_all(dir, ec);
    return 0;
}
