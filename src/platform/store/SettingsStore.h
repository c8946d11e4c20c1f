#pragma once
// The key-value settings store: 32-bit integers and short texts by key, kept in one SQLite file
// in the data folder. Everything the game keeps across restarts goes through it.
//
// Contract:
// - A set is durable when it returns (the process may be killed right after and the value is there).
//   The log reaches the disk itself (a power cut) a moment later: a writer thread syncs it after each
//   set, so the game never waits for the disk; save(), open() and the end of the store wait for it.
// - Integers and texts are kept apart: reading a key stored as the other type gives the default.
// - A damaged file is never overwritten: it is moved aside (with its -wal/-shm) under a timestamped
//   name, one error line names both paths, and the store goes on empty. Damage found during a write
//   is handled the same way and the write is then made on the fresh file.
// - A folder that cannot be created or written leaves the store in memory (one error line); whatever
//   was readable in it is loaded, and the file itself is left as it was.
// - Safe to call from several threads; the game calls it from the main thread.
// - Every written set made on the thread that made the store is traced ("store write", key and value);
//   the trace is that thread's alone, so sets from other threads are not.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gw {

using StoreValue = std::variant<std::int32_t, std::string>;

struct StoreEntry {
    std::string key;
    StoreValue value;
};

// The data-folder rule: `--data-dir DIR` when given (non-empty), else $XDG_DATA_HOME/gatewatch (an
// absolute, non-empty XDG_DATA_HOME), else $HOME/.local/share/gatewatch. Empty when none applies.
std::filesystem::path resolveDataFolder(std::string_view dataDirOption);
// The same rule with the environment passed in (null for an unset variable).
std::filesystem::path resolveDataFolder(std::string_view dataDirOption, const char* xdgDataHome,
                                        const char* home);
// The machine's cache folder for what the game can always make again (navigation meshes):
// $XDG_CACHE_HOME/gatewatch (absolute, non-empty), else $HOME/.cache/gatewatch; empty when neither applies.
std::filesystem::path resolveCacheFolder();
std::filesystem::path resolveCacheFolder(const char* xdgCacheHome, const char* home);

class SettingsStore {
  public:
    static constexpr std::string_view kFileName = "prefs.sqlite";

    // Opens (creating the folder if needed) `folder`/prefs.sqlite. An empty folder keeps the store in
    // memory with an error line.
    explicit SettingsStore(const std::filesystem::path& folder);
    // A store that lives in memory only (tools, tests of other modules).
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Closes whatever the store held and opens `folder` as the constructor does; references to the
    // store stay valid.
    void open(const std::filesystem::path& folder);

    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    // A stored value outside min..max reads as the nearest limit, with an error line naming the key.
    std::int32_t getIntInRange(std::string_view key, std::int32_t fallback, std::int32_t min,
                               std::int32_t max) const;
    std::string getText(std::string_view key, std::string_view fallback = {}) const;
    void setInt(std::string_view key, std::int32_t value);
    void setText(std::string_view key, std::string_view value);
    // True for a key holding either type.
    bool has(std::string_view key) const;
    void remove(std::string_view key);
    // Folds the write-ahead log into the main file; sets are already durable without it.
    void save();
    // Every key with its value, in key order.
    std::vector<StoreEntry> entries() const;

    // Goes up with every set, remove and open, so readers that cache values (settings applied each
    // frame) notice a change without querying the file.
    std::uint64_t revision() const { return revision_.load(std::memory_order_acquire); }

    // False when the store runs in memory (its changes end with the process).
    bool persistent() const;
    // The file the store keeps (empty in memory).
    std::filesystem::path filePath() const;

  private:
    enum class OpenResult { Ok, Damaged, Unwritable };
    struct Statements {
        sqlite3_stmt* get = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* erase = nullptr;
        sqlite3_stmt* list = nullptr;
    };

    // Everything below may change inside a const read too: a read that finds damage moves the file
    // aside and goes on with a fresh one.
    void openFolder() const;
    OpenResult openFile(std::string& problem) const;
    void openMemory(bool copyFromFile) const;
    bool prepareStatements(std::string& problem) const;
    void close() const;
    bool moveAside(const std::string& problem) const;
    // Checks a result code from any statement: true when it was damage and the store now runs on a
    // fresh file (the caller retries once).
    bool recoverIfDamaged(int code, const std::string& problem) const;
    // sqlite3_step, keeping the error message (`problem`) on failure.
    int step(sqlite3_stmt* statement, std::string& problem) const;
    // Runs the upsert (binding the value with `bindValue`) or the delete for `key`, retrying once on a
    // fresh file after damage.
    // True when the value was written.
    template <class BindValue> bool write(bool erase, std::string_view key, BindValue bindValue);
    bool tracedThread() const; // the trace is on and this is the thread that made the store
    // Looks `key` up; on true the lookup row is current (column 0 is the value) and the caller resets.
    bool find(std::string_view key) const;
    // Whether `key` already holds this value, of this type (already on disk: a set needs no write).
    bool holds(std::string_view key, std::int32_t value) const;
    bool holds(std::string_view key, std::string_view value) const;

    // The writer thread: syncs the log after sets, in order, from its own handle on the file.
    void syncLog();
    void requestSync();
    // Returns once every set made so far is on the disk.
    void waitUntilSynced();
    void stopSyncing();

    mutable std::mutex mutex_;
    std::filesystem::path folder_;
    mutable std::filesystem::path file_;
    mutable sqlite3* db_ = nullptr;
    mutable Statements statements_;
    mutable bool persistent_ = false;
    std::atomic<std::uint64_t> revision_{0};
    const std::thread::id owner_ = std::this_thread::get_id();

    std::mutex syncMutex_; // guards what follows
    std::condition_variable syncWake_, synced_;
    std::filesystem::path syncedLog_; // the log file the writes went to
    std::uint64_t writesMade_ = 0, writesSynced_ = 0;
    bool stopSync_ = false;
    std::thread syncer_; // started by the first set
};

} // namespace gw
