// Settings store costs: a durable set (WAL, synchronous=NORMAL: in the log when it returns, synced to the
// disk by the store's writer thread right after) and a get.
#include "platform/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// Only builds the path. GW_TEST_TMP is used when set and not empty, otherwise the system's
// temporary folder. The process id keeps runs at the same time apart: "set" in process 4242 gives
// store-bench-set-4242.
fs::path benchFolder(const char* name) {
    const char* base = std::getenv("GW_TEST_TMP");
    return (base && *base ? fs::path(base) : fs::temp_directory_path()) /
           ("store-bench-" + std::string(name) + "-" + std::to_string(getpid()));
}

void BM_SetIntDurable(benchmark::State& state) {
    const fs::path folder = benchFolder("set");
    {
        // The inner scope destroys the store, and with it its hold on the files, before the folder
        // is removed. The value goes up on each pass, so no set repeats what is already stored.
        gw::SettingsStore store(folder);
        int value = 0;
        for (auto _ : state)
            store.setInt("levelno", ++value);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_SetTextDurable(benchmark::State& state) {
    const fs::path folder = benchFolder("settext");
    {
        gw::SettingsStore store(folder);
        // Flips before each write, giving "True", "False", "True" and so on, so every set changes
        // the stored text.
        bool on = false;
        for (auto _ : state)
            store.setText("sounds_settings_key", (on = !on) ? "True" : "False");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SetTextDurable)->Unit(benchmark::kMicrosecond);

// Gets against a store holding the game's keys plus some others.
void BM_GetInt(benchmark::State& state) {
    const fs::path folder = benchFolder("get");
    {
        gw::SettingsStore store(folder);
        // With "Coins" added below, the store holds 51 keys when the timing starts.
        for (int i = 0; i < 50; ++i)
            store.setInt("key" + std::to_string(i), i);
        store.setInt("Coins", 1234);
        for (auto _ : state)
            benchmark::DoNotOptimize(store.getInt("Coins"));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_GetInt);

void BM_GetMissingInt(benchmark::State& state) {
    const fs::path folder = benchFolder("getmissing");
    {
        // Nothing is written to this new store, so each get takes the path for an absent key.
        gw::SettingsStore store(folder);
        for (auto _ : state)
            benchmark::DoNotOptimize(store.getInt("levelno"));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_GetMissingInt);

void BM_GetText(benchmark::State& state) {
    const fs::path folder = benchFolder("gettext");
    {
        gw::SettingsStore store(folder);
        store.setText("UserPref", "KOV");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.getText("UserPref"));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_GetText);

void BM_Open(benchmark::State& state) {
    const fs::path folder = benchFolder("open");
    {
        // Seeds the folder with 10 keys and closes the store again, so the loop opens an existing
        // store that no one else holds.
        gw::SettingsStore seed(folder);
        for (int i = 0; i < 10; ++i)
            seed.setInt("key" + std::to_string(i), i);
    }
    // The store is a temporary of the loop body, so each iteration times closing it as well as
    // opening it.
    for (auto _ : state)
        gw::SettingsStore store(folder);
    fs::remove_all(folder);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
