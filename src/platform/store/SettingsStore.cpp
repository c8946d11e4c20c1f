#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>

namespace gw {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLogPrefix = "settings store: ";

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

// Any handle on a file syncs what every handle wrote. A log that is gone was folded into the main file,
// which SQLite synced itself.
void syncFile(const fs::path& file) {
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

std::string localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// sqlite3_bind_text binds NULL for a null pointer; an empty view must stay an empty text.
const char* textData(std::string_view text) { return text.data() ? text.data() : ""; }

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, textData(text), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

bool fitsInt32(sqlite3_int64 value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Runs a one-off statement, collecting the first column of each row when `rows` is given.
int runOnce(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (rows) rows->push_back(columnText(statement, 0));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A reset statement holds no read transaction open and no pointer into the caller's key.
void resetStatement(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() { resetStatement(statement); }
};

// --- Write-ahead log check ---------------------------------------------------------------------
// SQLite drops every frame from the first bad checksum on without a word, so committed values
// after a damaged frame would vanish silently. A log whose bad frame is followed by a sound commit
// of the same generation was damaged after it was written (a torn write by a killed process only
// ever leaves the tail, and older generations carry other salts).

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
           std::uint32_t(p[0]);
}

void walChecksum(const unsigned char* data, std::size_t size, bool bigEndianWords, std::uint32_t& s0,
                 std::uint32_t& s1) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        s0 += (bigEndianWords ? bigEndian32(data + i) : littleEndian32(data + i)) + s1;
        s1 += (bigEndianWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4)) + s0;
    }
}

// Empty when the log is sound (or absent); else what is wrong with it.
std::string walDamage(const fs::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    if (!in) return {};
    const std::vector<unsigned char> log((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (log.empty()) return {};
    constexpr std::size_t kHeaderSize = 32, kFrameHeaderSize = 24;
    if (log.size() < kHeaderSize) return "its write-ahead log is cut short";

    const std::uint32_t magic = bigEndian32(log.data());
    const std::uint32_t pageSize = bigEndian32(log.data() + 8);
    const bool pageSizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    if ((magic != 0x377f0682 && magic != 0x377f0683) || !pageSizeValid)
        return "its write-ahead log has a bad header";
    const bool bigEndianWords = magic & 1;
    std::uint32_t s0 = 0, s1 = 0;
    walChecksum(log.data(), 24, bigEndianWords, s0, s1);
    if (s0 != bigEndian32(log.data() + 24) || s1 != bigEndian32(log.data() + 28))
        return "its write-ahead log has a bad header";

    const std::uint32_t salt1 = bigEndian32(log.data() + 16), salt2 = bigEndian32(log.data() + 20);
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    const std::size_t frames = (log.size() - kHeaderSize) / frameSize;
    bool logEnded = false;
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char* frame = log.data() + kHeaderSize + i * frameSize;
        std::uint32_t f0 = s0, f1 = s1;
        walChecksum(frame, 8, bigEndianWords, f0, f1);
        walChecksum(frame + kFrameHeaderSize, pageSize, bigEndianWords, f0, f1);
        const std::uint32_t stored0 = bigEndian32(frame + 16), stored1 = bigEndian32(frame + 20);
        const bool sound = bigEndian32(frame + 8) == salt1 && bigEndian32(frame + 12) == salt2 &&
                           f0 == stored0 && f1 == stored1;
        const bool commit = bigEndian32(frame + 4) != 0;
        if (!sound)
            logEnded = true;
        else if (logEnded && commit)
            return "its write-ahead log is damaged before frame " + std::to_string(i + 1);
        // Chain on the stored sums so the frames after a damaged one can still be verified.
        s0 = stored0;
        s1 = stored1;
    }
    return {};
}

// A file: URI for a read-only look at a file whose folder cannot be written.
std::string readOnlyUri(const fs::path& file, const char* mode) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?" + mode;
}

// Copies whatever `file` holds into `target`; false when it cannot be read.
bool copyDatabase(const fs::path& file, sqlite3* target) {
    for (const char* mode : {"mode=ro", "immutable=1"}) {
        sqlite3* source = nullptr;
        const std::string uri = readOnlyUri(file, mode);
        bool copied = false;
        if (sqlite3_open_v2(uri.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
                const int rc = sqlite3_backup_step(backup, -1);
                copied = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
            }
        }
        sqlite3_close_v2(source);
        if (copied) return true;
    }
    return false;
}

} // namespace

namespace {

// An XDG base folder's gatewatch folder: $VARIABLE/gatewatch, else $HOME/`underHome`/gatewatch.
fs::path xdgFolder(const char* variable, const char* home, const fs::path& underHome) {
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    if (variable && *variable && fs::path(variable).is_absolute()) return fs::path(variable) / "gatewatch";
    if (home && *home) return fs::path(home) / underHome / "gatewatch";
    return {};
}

} // namespace

fs::path resolveDataFolder(std::string_view dataDirOption, const char* xdgDataHome, const char* home) {
    if (!dataDirOption.empty()) return fs::path(dataDirOption);
    return xdgFolder(xdgDataHome, home, fs::path(".local") / "share");
}

fs::path resolveDataFolder(std::string_view dataDirOption) {
    return resolveDataFolder(dataDirOption, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

fs::path resolveCacheFolder(const char* xdgCacheHome, const char* home) {
    return xdgFolder(xdgCacheHome, home, ".cache");
}

fs::path resolveCacheFolder() {
    return resolveCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

SettingsStore::SettingsStore(const fs::path& folder) { open(folder); }

SettingsStore::SettingsStore() { openMemory(false); }

SettingsStore::~SettingsStore() {
    stopSyncing();
    std::lock_guard lock(mutex_);
    close();
}

void SettingsStore::open(const fs::path& folder) {
    waitUntilSynced();
    std::lock_guard lock(mutex_);
    close();
    folder_ = folder;
    file_.clear();
    persistent_ = false;
    openFolder();
    revision_.fetch_add(1, std::memory_order_acq_rel);
}

void SettingsStore::openFolder() const {
    if (folder_.empty()) {
        Log::error(
            std::string(kLogPrefix) +
            "no data folder (none given, XDG_DATA_HOME and HOME unset); settings are kept in memory only");
        openMemory(false);
        return;
    }
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        Log::error(std::string(kLogPrefix) + "cannot create the data folder " + folder_.string() + " (" +
                   error.message() + "); settings are kept in memory only");
        openMemory(false);
        return;
    }
    file_ = folder_ / kFileName;
    std::string problem;
    OpenResult result = openFile(problem);
    if (result == OpenResult::Damaged) {
        close();
        if (!moveAside(problem)) {
            openMemory(false);
            return;
        }
        result = openFile(problem);
    }
    if (result == OpenResult::Ok) {
        persistent_ = true;
        return;
    }
    close();
    Log::error(std::string(kLogPrefix) + "cannot use " + file_.string() + " (" + problem +
               "); settings are kept in memory only and the file is left as it is");
    openMemory(result == OpenResult::Unwritable);
}

SettingsStore::OpenResult SettingsStore::openFile(std::string& problem) const {
    const auto failure = [&](int rc) {
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return isDamage(rc) ? OpenResult::Damaged : OpenResult::Unwritable;
    };
    int rc = sqlite3_open_v2(file_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    // Until the file is known sound, closing must not fold the log into it: a damaged file and its
    // log are moved aside exactly as they were found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another copy of the game may hold the file for a moment.
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        problem = "the file is read-only";
        return OpenResult::Unwritable;
    }
    std::vector<std::string> rows;
    if ((rc = runOnce(db_, "PRAGMA journal_mode=WAL", &rows)) != SQLITE_OK) return failure(rc);
    if (rows.empty() || rows.front() != "wal") {
        problem = "the folder is not writable";
        return OpenResult::Unwritable;
    }
    // The log is read while holding the write lock, so no other copy of the game appends to it
    // meanwhile. Busy for longer than the timeout: the other copy is alive and its log in use.
    rc = runOnce(db_, "BEGIN IMMEDIATE", nullptr);
    if (rc == SQLITE_OK) {
        problem = walDamage(withSuffix(file_, "-wal"));
        runOnce(db_, "ROLLBACK", nullptr);
        if (!problem.empty()) return OpenResult::Damaged;
    } else if ((rc & 0xff) != SQLITE_BUSY) {
        return failure(rc);
    }
    // NORMAL: a commit is in the log (safe from a killed process) without waiting for the disk; the
    // writer thread syncs the log right after (safe from a power cut), and checkpoints sync it first.
    if ((rc = runOnce(db_, "PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK) return failure(rc);
    rows.clear();
    // Opening reports no damage by itself: a cut-short file only shows up here.
    if ((rc = runOnce(db_, "PRAGMA quick_check", &rows)) != SQLITE_OK) return failure(rc);
    if (rows.size() != 1 || rows.front() != "ok") {
        problem = "integrity check: " + (rows.empty() ? std::string("no answer") : rows.front());
        return OpenResult::Damaged;
    }
    // No declared type on value: any affinity would turn a text such as "12" into an integer.
    rc = runOnce(db_, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                 nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    // A sound database that is not ours (other columns) is as unreadable as a damaged one.
    if (!prepareStatements(problem)) return OpenResult::Damaged;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

void SettingsStore::openMemory(bool copyFromFile) const {
    close();
    persistent_ = false;
    for (const bool copy : {copyFromFile, false}) {
        if (sqlite3_open_v2(":memory:", &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            close();
            continue;
        }
        if (copy && !copyDatabase(file_, db_)) {
            close();
            continue;
        }
        std::vector<std::string> rows;
        std::string problem;
        if (runOnce(db_, "PRAGMA quick_check", &rows) == SQLITE_OK && rows.size() == 1 &&
            rows.front() == "ok" &&
            runOnce(db_, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                    nullptr) == SQLITE_OK &&
            prepareStatements(problem))
            return;
        close();
    }
}

bool SettingsStore::prepareStatements(std::string& problem) const {
    const auto prepare = [&](const char* sql, sqlite3_stmt*& statement) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK)
            return true;
        problem = sqlite3_errmsg(db_);
        return false;
    };
    return prepare("SELECT value FROM kv WHERE key = ?1", statements_.get) &&
           prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                   "excluded.value",
                   statements_.upsert) &&
           prepare("DELETE FROM kv WHERE key = ?1", statements_.erase) &&
           prepare("SELECT key, value FROM kv ORDER BY key", statements_.list);
}

void SettingsStore::close() const {
    for (sqlite3_stmt* statement : {statements_.get, statements_.upsert, statements_.erase, statements_.list})
        sqlite3_finalize(statement);
    statements_ = {};
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SettingsStore::moveAside(const std::string& problem) const {
    const std::string base = file_.string() + ".damaged-" + localTimestamp();
    fs::path aside = base;
    for (int n = 2; fs::exists(aside) || fs::exists(withSuffix(aside, "-wal")); ++n)
        aside = base + "-" + std::to_string(n);
    std::error_code error;
    // The log goes first: a main file left behind is checked again on the next open, whereas a log
    // left behind would be replayed onto the fresh file.
    for (const std::string_view suffix : {"-wal", "-shm", ""}) {
        const fs::path from = withSuffix(file_, suffix);
        if (fs::exists(from, error)) fs::rename(from, withSuffix(aside, suffix), error);
        if (error) {
            Log::error(std::string(kLogPrefix) + file_.string() + " is damaged (" + problem +
                       ") and could not be moved aside to " + aside.string() + " (" + error.message() +
                       "); settings are kept in memory only");
            return false;
        }
    }
    Log::error(std::string(kLogPrefix) + file_.string() + " is damaged (" + problem +
               "); moved it aside to " + aside.string() + " and started empty");
    return true;
}

bool SettingsStore::recoverIfDamaged(int code, const std::string& problem) const {
    if (!isDamage(code) || !persistent_) return false;
    close();
    if (moveAside(problem)) {
        std::string freshProblem;
        if (openFile(freshProblem) == OpenResult::Ok) return true;
        Log::error(std::string(kLogPrefix) + "cannot start a fresh " + file_.string() + " (" + freshProblem +
                   "); settings are kept in memory only");
    }
    openMemory(false);
    return true;
}

int SettingsStore::step(sqlite3_stmt* statement, std::string& problem) const {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) problem = sqlite3_errmsg(db_);
    return rc;
}

template <class BindValue> bool SettingsStore::write(bool erase, std::string_view key, BindValue bindValue) {
    revision_.fetch_add(1, std::memory_order_acq_rel);
    for (int attempt = 0; attempt < 2 && db_; ++attempt) {
        std::string problem;
        int rc;
        {
            sqlite3_stmt* statement = erase ? statements_.erase : statements_.upsert;
            ResetOnExit reset{statement};
            bindText(statement, 1, key);
            if (!erase) bindValue(statement);
            rc = step(statement, problem);
        }
        if (rc == SQLITE_DONE) {
            if (persistent_) requestSync();
            return true;
        }
        if (!recoverIfDamaged(rc, problem)) {
            Log::error(std::string(kLogPrefix) + "could not " + (erase ? "delete \"" : "write \"") +
                       std::string(key) + "\" (" + problem + ")");
            return false;
        }
    }
    return false;
}

bool SettingsStore::find(std::string_view key) const {
    for (int attempt = 0; attempt < 2 && db_; ++attempt) {
        std::string problem;
        sqlite3_stmt* statement = statements_.get;
        bindText(statement, 1, key);
        const int rc = step(statement, problem);
        if (rc == SQLITE_ROW) return true;
        resetStatement(statement);
        if (rc == SQLITE_DONE) return false;
        if (!recoverIfDamaged(rc, problem)) {
            Log::error(std::string(kLogPrefix) + "could not read \"" + std::string(key) + "\" (" + problem +
                       ")");
            return false;
        }
    }
    return false;
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    std::lock_guard lock(mutex_);
    if (!find(key)) return fallback;
    ResetOnExit reset{statements_.get};
    if (sqlite3_column_type(statements_.get, 0) != SQLITE_INTEGER) return fallback;
    const sqlite3_int64 value = sqlite3_column_int64(statements_.get, 0);
    if (fitsInt32(value)) return static_cast<std::int32_t>(value);
    Log::warning(std::string(kLogPrefix) + "\"" + std::string(key) + "\" holds " + std::to_string(value) +
                 ", outside the 32-bit range; reading the default");
    return fallback;
}

std::int32_t SettingsStore::getIntInRange(std::string_view key, std::int32_t fallback, std::int32_t min,
                                          std::int32_t max) const {
    const std::int32_t stored = getInt(key, fallback);
    const std::int32_t value = stored < min ? min : stored > max ? max : stored;
    if (value != stored)
        Log::error(std::string(kLogPrefix) + std::string(key) + " = " + std::to_string(stored) +
                   " is outside " + std::to_string(min) + ".." + std::to_string(max) + ", using " +
                   std::to_string(value));
    return value;
}

std::string SettingsStore::getText(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    if (!find(key)) return std::string(fallback);
    ResetOnExit reset{statements_.get};
    if (sqlite3_column_type(statements_.get, 0) != SQLITE_TEXT) return std::string(fallback);
    return columnText(statements_.get, 0);
}

bool SettingsStore::holds(std::string_view key, std::int32_t value) const {
    if (!find(key)) return false;
    ResetOnExit reset{statements_.get};
    return sqlite3_column_type(statements_.get, 0) == SQLITE_INTEGER &&
           sqlite3_column_int64(statements_.get, 0) == value;
}

bool SettingsStore::holds(std::string_view key, std::string_view value) const {
    if (!find(key)) return false;
    ResetOnExit reset{statements_.get};
    return sqlite3_column_type(statements_.get, 0) == SQLITE_TEXT && columnText(statements_.get, 0) == value;
}

// Setting the value a key already holds writes nothing: that value is on disk already, and a durable
// write waits for the disk (milliseconds, where the look-up takes microseconds).
void SettingsStore::setInt(std::string_view key, std::int32_t value) {
    bool written;
    {
        std::lock_guard lock(mutex_);
        written = holds(key, value);
        if (written)
            revision_.fetch_add(1, std::memory_order_acq_rel);
        else
            written = write(false, key,
                            [value](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 2, value); });
    }
    // Outside the lock: a trace sink may read the store.
    if (written && tracedThread()) Trace::event("store write", {{"key", key}, {"value", value}});
}

void SettingsStore::setText(std::string_view key, std::string_view value) {
    bool written;
    {
        std::lock_guard lock(mutex_);
        written = holds(key, value);
        if (written)
            revision_.fetch_add(1, std::memory_order_acq_rel);
        else
            written = write(false, key, [value](sqlite3_stmt* statement) { bindText(statement, 2, value); });
    }
    if (written && tracedThread()) Trace::event("store write", {{"key", key}, {"value", value}});
}

// The thread first: the trace's flag is not to be read from other threads.
bool SettingsStore::tracedThread() const { return std::this_thread::get_id() == owner_ && Trace::on(); }

bool SettingsStore::has(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!find(key)) return false;
    resetStatement(statements_.get);
    return true;
}

void SettingsStore::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    write(true, key, [](sqlite3_stmt*) {});
}

void SettingsStore::requestSync() {
    std::unique_lock lock(syncMutex_);
    syncedLog_ = withSuffix(file_, "-wal");
    ++writesMade_;
    if (!syncer_.joinable()) {
        try {
            syncer_ = std::thread([this] { syncLog(); });
        } catch (const std::system_error&) {
            // No thread to spare: this set waits for the disk itself.
            syncFile(syncedLog_);
            writesSynced_ = writesMade_;
            return;
        }
    }
    lock.unlock();
    syncWake_.notify_one();
}

void SettingsStore::syncLog() {
    std::unique_lock lock(syncMutex_);
    for (;;) {
        syncWake_.wait(lock, [this] { return stopSync_ || writesSynced_ < writesMade_; });
        if (writesSynced_ == writesMade_) return; // stopping, nothing left
        const std::uint64_t upTo = writesMade_;
        const fs::path log = syncedLog_;
        lock.unlock();
        syncFile(log);
        lock.lock();
        writesSynced_ = upTo;
        synced_.notify_all();
    }
}

void SettingsStore::waitUntilSynced() {
    std::unique_lock lock(syncMutex_);
    synced_.wait(lock, [this] { return writesSynced_ == writesMade_; });
}

void SettingsStore::stopSyncing() {
    {
        std::lock_guard lock(syncMutex_);
        stopSync_ = true;
    }
    syncWake_.notify_one();
    if (syncer_.joinable()) syncer_.join();
}

void SettingsStore::save() {
    waitUntilSynced();
    std::lock_guard lock(mutex_);
    if (!persistent_) return;
    const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    const std::string problem = sqlite3_errmsg(db_);
    if (recoverIfDamaged(rc, problem)) return;
    Log::warning(std::string(kLogPrefix) + "could not fold the log into " + file_.string() + " (" + problem +
                 "); the values stay safe in the log");
}

std::vector<StoreEntry> SettingsStore::entries() const {
    std::lock_guard lock(mutex_);
    std::vector<StoreEntry> result;
    for (int attempt = 0; attempt < 2 && db_; ++attempt) {
        std::string problem;
        int rc;
        {
            sqlite3_stmt* statement = statements_.list;
            ResetOnExit reset{statement};
            while ((rc = step(statement, problem)) == SQLITE_ROW) {
                const int type = sqlite3_column_type(statement, 1);
                if (type == SQLITE_TEXT) {
                    result.push_back({columnText(statement, 0), columnText(statement, 1)});
                } else if (type == SQLITE_INTEGER && fitsInt32(sqlite3_column_int64(statement, 1))) {
                    result.push_back({columnText(statement, 0),
                                      static_cast<std::int32_t>(sqlite3_column_int64(statement, 1))});
                }
            }
        }
        if (rc == SQLITE_DONE) break;
        result.clear();
        if (!recoverIfDamaged(rc, problem)) {
            Log::error(std::string(kLogPrefix) + "could not list the keys (" + problem + ")");
            break;
        }
    }
    return result;
}

bool SettingsStore::persistent() const {
    std::lock_guard lock(mutex_);
    return persistent_;
}

fs::path SettingsStore::filePath() const {
    std::lock_guard lock(mutex_);
    return persistent_ ? file_ : fs::path();
}

} // namespace gw
