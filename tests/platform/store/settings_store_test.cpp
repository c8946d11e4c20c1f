/*
 * Exercises a key-value store kept in an SQLite file: typed values, durability, recovery from
 * damage, running in memory when the folder cannot be used, and the rules that pick the folders.
 * Each test gets its own temporary folder and a log sink that collects error lines, so it can
 * check both the files left behind and how often the store complained. Crashes are real ones: a
 * forked child writes and is killed, and the parent then opens what it left. Damage is made by
 * overwriting bytes of a closed store, or of the file under an open one, and a damaged file must
 * end up renamed beside a fresh one.
 */
#include "platform/store/SettingsStore.h"

#include "common/ProgressKeys.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace gw {
namespace {
namespace fs = std::filesystem;

using Bytes = std::vector<char>;

fs::path mainFile(const fs::path& folder) { return folder / SettingsStore::kFileName; }
// SQLite names the log by adding to the full file name, so the suffix is appended to the text and
// does not replace the extension.
fs::path withWal(const fs::path& file) { return fs::path(file.string() + "-wal"); }

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void overwrite(const fs::path& file, std::size_t offset, const Bytes& bytes) {
    // Opening for both reading and writing keeps the rest of the file; an output stream alone
    // would empty it first.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(offset));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Enough rows to span well over a hundred pages, all folded into the main file.
void fillWithRows(const fs::path& folder, int rows = 2000) {
    SettingsStore store(folder);
    for (int i = 0; i < rows; ++i)
        store.setText("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    // Without this the rows could still sit in the log, and damage done to the main file would
    // miss them.
    store.save();
}

// Runs `body` on a store in a child process that is killed the moment it returns, so the store is
// never closed.
void runThenKill(const fs::path& folder, const std::function<void(SettingsStore&)>& body) {
    // The child has its own copy of the memory, so error lines it logs never reach the parent's
    // list.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store(folder);
        body(store);
        // SIGKILL cannot be caught and runs no destructors, so SQLite gets no chance to fold the
        // log in and delete it as it does on a normal close.
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Makes sure the child got as far as its own kill and did not die of something else on the
    // way.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Gives each test a folder of its own and collects error lines. The folder for the store itself is
// not created here, so opening the first store has to make it.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* base = std::getenv("GW_TEST_TMP");
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test runs at the same time from sharing a folder.
        std::string name = std::string("store-") + test->test_suite_name() + "-" + test->name() + "-" +
                           std::to_string(getpid());
        // Names of parameterized tests contain slashes, which would turn into nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        // An unset or empty variable falls back to the system's temp folder.
        root_ = (base && *base ? fs::path(base) : fs::temp_directory_path()) / name;
        fs::remove_all(root_);
        fs::create_directories(root_);
        folder_ = root_ / "data";
        // The old sink is kept for TearDown. The new one captures this fixture, so it must be gone
        // before the fixture is.
        previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
            // Stores may log from several threads at once.
            std::lock_guard lock(linesMutex_);
            if (level == LogLevel::Error) errors_.emplace_back(text);
        });
    }

    void TearDown() override {
        Log::setSink(std::move(previous_));
        std::error_code ignored;
        // A test may have taken away write permission, without which the folder's contents could
        // not be deleted. Errors are ignored, as the folder may not exist.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    fs::path file() const { return folder_ / SettingsStore::kFileName; }

    // Returns a copy made under the lock, so callers can walk it while more lines arrive.
    std::vector<std::string> errors() {
        std::lock_guard lock(linesMutex_);
        return errors_;
    }
    void clearErrors() {
        std::lock_guard lock(linesMutex_);
        errors_.clear();
    }

    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            // The -wal and -shm companions are left out, so one damaged store counts as one file.
            if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path root_, folder_;

  private:
    Log::Sink previous_;
    std::mutex linesMutex_;
    std::vector<std::string> errors_;
};

TEST_F(StoreTest, ValuesByKeyWithTypesKeptApart) {
    SettingsStore store(folder_);
    ASSERT_TRUE(store.persistent());

    EXPECT_EQ(store.getInt(kLevelNo), kLevelNoDefault);
    EXPECT_EQ(store.getInt(kCoins, 7), 7);
    EXPECT_EQ(store.getText(kUserPref, "none"), "none");
    EXPECT_FALSE(store.has(kLevelNo));

    store.setInt(kLevelNo, 3);
    store.setText(kUserPref, "KOV");
    store.setText("digits", "123"); // must stay a text, not turn into an integer
    store.setText("empty", "");
    store.setInt("min", INT32_MIN);
    store.setInt("max", INT32_MAX);
    const std::string hostile = "x'); DROP TABLE kv; --";
    store.setText(hostile, "kept");

    EXPECT_EQ(store.getInt(kLevelNo), 3);
    // Reading a key as the other type gives the caller's default, with no conversion.
    EXPECT_EQ(store.getText(kLevelNo, "d"), "d");
    EXPECT_EQ(store.getText(kUserPref), "KOV");
    EXPECT_EQ(store.getInt(kUserPref, -1), -1);
    EXPECT_EQ(store.getInt("digits", -1), -1);
    EXPECT_EQ(store.getText("digits"), "123");
    // A stored empty text is a value, so the default "d" must not replace it.
    EXPECT_EQ(store.getText("empty", "d"), "");
    EXPECT_EQ(store.getInt("min"), INT32_MIN);
    EXPECT_EQ(store.getInt("max"), INT32_MAX);
    EXPECT_EQ(store.getText(hostile), "kept");
    EXPECT_TRUE(store.has(kUserPref));
    EXPECT_FALSE(store.has("levelNo")) << "keys are case-sensitive";

    // A set of the other type replaces the value and its type.
    store.setText(kLevelNo, "4");
    EXPECT_EQ(store.getInt(kLevelNo, -1), -1);
    EXPECT_EQ(store.getText(kLevelNo), "4");

    store.remove(kUserPref);
    // Removing a key that was never set is no error; the final check on the error list covers it.
    store.remove("never-set");
    EXPECT_FALSE(store.has(kUserPref));
    EXPECT_EQ(store.getText(kUserPref, "gone"), "gone");

    const std::vector<StoreEntry> entries = store.entries();
    // levelNo, digits, empty, min, max and the key with quotes; the user preference was removed
    // above.
    ASSERT_EQ(entries.size(), 6u);
    std::vector<std::string> keys;
    for (const auto& entry : entries)
        keys.push_back(entry.key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const auto valueOf = [&](std::string_view key) {
        for (const auto& entry : entries)
            if (entry.key == key) return entry.value;
        return StoreValue{};
    };
    EXPECT_EQ(valueOf(kLevelNo), StoreValue(std::string("4")));
    EXPECT_EQ(valueOf("max"), StoreValue(INT32_MAX));
    EXPECT_EQ(valueOf("digits"), StoreValue(std::string("123")));
    EXPECT_TRUE(errors().empty());
}

// A set of the value a key already holds (same type) leaves the file alone, and still counts as a set.
TEST_F(StoreTest, SettingTheHeldValueWritesNothing) {
    SettingsStore store(folder_);
    // In this mode SQLite appends changes to the log, so its size tells whether a set wrote
    // anything.
    const fs::path log = fs::path(file().string() + "-wal");
    store.setInt(kCoins, 5);
    store.setText(kUserPref, "KOV");
    struct Case {
        const char* what;
        std::function<void()> set;
        bool writes;
    };
    // The cases run in order and build on each other: the number is 6 by the time it is set again
    // as a text. The last one stores 0 under a new key, which must be written even though a read
    // with the usual default would look the same.
    const Case cases[] = {
        {"the same number", [&] { store.setInt(kCoins, 5); }, false},
        {"the same text", [&] { store.setText(kUserPref, "KOV"); }, false},
        {"another number", [&] { store.setInt(kCoins, 6); }, true},
        {"the number as a text", [&] { store.setText(kCoins, "6"); }, true},
        {"a new key", [&] { store.setInt(kGun, 0); }, true},
    };
    for (const Case& c : cases) {
        const auto size = fs::file_size(log);
        const std::uint64_t revision = store.revision();
        c.set();
        EXPECT_EQ(fs::file_size(log) > size, c.writes) << c.what;
        // The revision rises even when the file is left alone.
        EXPECT_GT(store.revision(), revision) << c.what;
    }
    EXPECT_EQ(store.getText(kCoins), "6");
    EXPECT_EQ(store.getInt(kGun, -1), 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(StoreTest, ValuesSurviveReopenAndSave) {
    {
        SettingsStore store(folder_);
        store.setInt(kCoins, 250);
        store.setText(kSoundsSettingsKey, kSoundOffText);
        store.save();
        store.setInt(kGun, 2); // after the checkpoint: lives in the log until close
    }
    SettingsStore store(folder_);
    EXPECT_EQ(store.getInt(kCoins), 250);
    EXPECT_EQ(store.getText(kSoundsSettingsKey, kSoundOnText), kSoundOffText);
    EXPECT_EQ(store.getInt(kGun), 2);
    EXPECT_EQ(store.filePath(), file());
    EXPECT_TRUE(errors().empty());
}

TEST_F(StoreTest, SetIsDurableWhenTheProcessIsKilledRightAfter) {
    runThenKill(folder_, [](SettingsStore& store) {
        store.setInt(kLevelNo, 7);
        store.setText(kUserPref, "KOV");
    });
    // The values sit in the log of a connection that was never closed.
    ASSERT_GT(fs::file_size(withWal(file())), 0u);
    SettingsStore store(folder_);
    EXPECT_EQ(store.getInt(kLevelNo), 7);
    EXPECT_EQ(store.getText(kUserPref), "KOV");
    EXPECT_TRUE(errors().empty());
}

struct DamageCase {
    const char* name;
    // Leaves a damaged store in the folder.
    std::function<void(const fs::path& folder)> damage;
};

// Each entry builds its own store and then spoils it in one way: missing pages, no valid header,
// one bad page inside the file, or a broken log. The test that uses them treats them all alike.
const DamageCase kDamageCases[] = {
    {"Truncated",
     [](const fs::path& folder) {
         fillWithRows(folder);
         fs::resize_file(mainFile(folder), fs::file_size(mainFile(folder)) / 2);
     }},
    {"ZeroFilled",
     [](const fs::path& folder) {
         // No store has been opened in this case, so the folder does not exist yet.
         fs::create_directories(folder);
         writeBytes(mainFile(folder), Bytes(64 * 1024, 0));
     }},
    {"GarbageHeader",
     [](const fs::path& folder) {
         fillWithRows(folder, 50);
         // Sixteen characters, as long as the signature at the start of an SQLite file, so exactly
         // that is replaced.
         const std::string junk = "not a database!!";
         overwrite(mainFile(folder), 0, Bytes(junk.begin(), junk.end()));
     }},
    {"DamagedPage",
     [](const fs::path& folder) {
         fillWithRows(folder);
         // A live log too: closing the damaged file must not fold it in.
         runThenKill(folder, [](SettingsStore& store) {
             // Each set is a commit of its own, so the log holds newer rows that the main file
             // lacks.
             for (int i = 0; i < 5; ++i)
                 store.setInt("late" + std::to_string(i), i);
         });
         // Rounds down to the start of a page of 4096 bytes: for a file of 500000 bytes, 250000
         // becomes 61 x 4096 = 249856. The damage then covers one whole page.
         const std::size_t middle = fs::file_size(mainFile(folder)) / 2 / 4096 * 4096;
         overwrite(mainFile(folder), middle, Bytes(4096, char(0xA5)));
     }},
    {"DamagedLog",
     [](const fs::path& folder) {
         // Hundreds of commits left in the log by a killed process; then damage in its middle, which
         // SQLite alone would drop silently with every commit after it.
         runThenKill(folder, [](SettingsStore& store) {
             for (int i = 0; i < 300; ++i)
                 store.setInt("key" + std::to_string(i), i);
         });
         const fs::path wal = withWal(mainFile(folder));
         overwrite(wal, fs::file_size(wal) / 2, Bytes(16, char(0x5A)));
     }},
};

// Lets GoogleTest show the case's name in its output instead of the raw bytes of the struct.
void PrintTo(const DamageCase& damageCase, std::ostream* out) { *out << damageCase.name; }

class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, MovesTheFileAsideWithOneErrorAndStartsEmpty) {
    GetParam().damage(folder_);
    // Read before the store opens the files, since opening is what moves them aside.
    const Bytes damagedFile = readBytes(file());
    const Bytes damagedLog = readBytes(withWal(file()));
    // Drops lines logged while the damage was being prepared, so the count below belongs to the
    // one opening.
    clearErrors();
    {
        SettingsStore store(folder_);
        const auto lines = errors();
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<fs::path> aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // The line must name both the file that was damaged and the place it was moved to.
        EXPECT_NE(lines[0].find(file().string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
        // Kept exactly as found (a missing log reads as empty).
        EXPECT_EQ(readBytes(aside[0]), damagedFile);
        EXPECT_EQ(readBytes(withWal(aside[0])), damagedLog);

        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.entries().empty());
        store.setInt(kLevelNo, 2);
    }
    // No crash loop: the fresh file opens cleanly, twice.
    for (int i = 0; i < 2; ++i) {
        SettingsStore store(folder_);
        EXPECT_EQ(store.getInt(kLevelNo), 2);
    }
    // Still the line from the first opening: later ones neither complain nor move anything.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(asideFiles().size(), 1u);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After a checkpoint the log is rewritten from its start under new salts, leaving older frames
// behind it: that tail is history, not damage.
TEST_F(StoreTest, ReusedLogIsNotDamage) {
    runThenKill(folder_, [](SettingsStore& store) {
        // 1400 commits are more than SQLite's default checkpoint threshold of 1000 log pages, so
        // the log gets reused before the kill.
        for (int i = 0; i < 1400; ++i)
            store.setInt("key" + std::to_string(i % 100), i);
    });
    SettingsStore store(folder_);
    // The message is evaluated only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(store.getInt("key" + std::to_string(k), -1), 1300 + k);
}

TEST_F(StoreTest, DamageFoundDuringAWriteKeepsTheValue) {
    fillWithRows(folder_, 200);
    SettingsStore store(folder_);
    // Reads while the file is still whole, so the store is open and working before the damage is
    // done.
    EXPECT_EQ(store.getText("key1").size(), 200u);
    {
        // Another connection changes the file, so the store rereads its pages on the next write.
        SettingsStore other(folder_);
        other.setInt("other", 1);
        other.save();
    }
    const std::size_t size = fs::file_size(file());
    // Spares the first page with the file header and spoils every page after it.
    overwrite(file(), 4096, Bytes(size - 4096, char(0xA5)));

    // The write runs into the damage. The store has to move the file aside, start a fresh one and
    // put this value into it, all within the call.
    store.setInt(kCoins, 300);
    const auto lines = errors();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(asideFiles().size(), 1u);
    EXPECT_NE(lines[0].find(asideFiles()[0].string()), std::string::npos) << lines[0];
    EXPECT_EQ(store.getInt(kCoins), 300);

    // A second store on the same file shows that the value reached the disk and not just the first
    // store's memory.
    SettingsStore reopened(folder_);
    EXPECT_EQ(reopened.getInt(kCoins), 300);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(StoreTest, MissingFolderIsCreated) {
    folder_ = root_ / "a" / "b" / "c";
    {
        SettingsStore store(folder_);
        EXPECT_TRUE(store.persistent());
        store.setInt(kPolicyAgreed, 1);
    }
    SettingsStore store(folder_);
    EXPECT_EQ(store.getInt(kPolicyAgreed), 1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(StoreTest, FolderThatCannotBeCreatedRunsInMemory) {
    // A plain file where a folder is needed stops even root, unlike a permission.
    writeBytes(root_ / "plain-file", Bytes(4, 'x'));
    for (const fs::path& folder : {root_ / "plain-file" / "data", fs::path()}) {
        clearErrors();
        SettingsStore store(folder);
        ASSERT_EQ(errors().size(), 1u) << folder;
        EXPECT_NE(errors()[0].find(folder.empty() ? "no data folder" : folder.string()), std::string::npos)
            << errors()[0];
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(store.filePath().empty());
        store.setInt(kCoins, 120);
        EXPECT_EQ(store.getInt(kCoins), 120);
        store.save();
        // The opening already reported the problem; sets and saves in memory add no further lines.
        EXPECT_EQ(errors().size(), 1u);
    }
}

// chmod does not stop root, so the folder is tried from a child that gives up root first.
TEST_F(StoreTest, ReadOnlyFolderRunsInMemoryWithWhatItHeld) {
    // The unprivileged child below must reach the folder, and the build tree may sit in a folder only root
    // can enter (a clone in a fresh mktemp -d): use the system's temp folder, open to everyone.
    fs::remove_all(root_);
    // Changes root_ itself, so TearDown deletes the new place. The last part of the name, with the
    // process id, is kept.
    root_ = fs::temp_directory_path() / root_.filename();
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    folder_ = root_ / "data";
    {
        // Closing the store folds the log into the main file, so the bytes read next hold the
        // value.
        SettingsStore store(folder_);
        store.setInt(kTotalLevels, 5);
    }
    const Bytes before = readBytes(file());
    // Nobody may write here, so SQLite cannot create its log or shared memory file beside the
    // database.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    clearErrors();

    // Both codes lie above 15, the largest sum of the four check bits below, so a skip cannot be
    // mistaken for a failed check.
    enum : int { kNoPrivilegeDrop = 99, kFolderUnreachable = 98 };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kNoPrivilegeDrop);
        if (access(folder_.c_str(), R_OK | X_OK) != 0) _exit(kFolderUnreachable);
        // Failed checks in the child would not reach the parent's results, so they travel as bits
        // of the exit code: 5 means a wrong number of error lines and a lost old value.
        int failed = 0;
        {
            SettingsStore store(folder_);
            failed |= errors().size() == 1 ? 0 : 1;
            failed |= store.persistent() ? 2 : 0;
            failed |= store.getInt(kTotalLevels) == 5 ? 0 : 4;
            store.setInt(kCoins, 150);
            failed |= store.getInt(kCoins) == 150 ? 0 : 8;
        }
        // Ends the child here; returning would run the rest of the test and delete the folder
        // under the parent.
        _exit(failed);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoPrivilegeDrop) GTEST_SKIP() << "cannot give up root to simulate the folder";
    if (WEXITSTATUS(status) == kFolderUnreachable)
        GTEST_SKIP() << "the temp folder " << root_ << " is closed to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): one error line 1, in memory 2, old value 4, "
                                         "new value 8";
    // Neither the child's opening nor its set may have changed the file.
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_TRUE(asideFiles().empty());
}

// The given option wins and is taken as it stands, even when relative. Next comes the XDG folder,
// but only an absolute one, then the home folder; with none of them the result is empty, which
// makes the store run in memory.
TEST_F(StoreTest, DataFolderRule) {
    struct Case {
        const char* option;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/given", "/xdg", "/home/p", "/given"},
        {"relative/dir", nullptr, "/home/p", "relative/dir"},
        {"", "/xdg", "/home/p", "/xdg/gatewatch"},
        {"", "", "/home/p", "/home/p/.local/share/gatewatch"},
        {"", "not/absolute", "/home/p", "/home/p/.local/share/gatewatch"},
        {"", nullptr, "/home/p", "/home/p/.local/share/gatewatch"},
        {"", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveDataFolder(c.option, c.xdg, c.home), fs::path(c.expected))
            << c.option << " | " << (c.xdg ? c.xdg : "unset") << " | " << (c.home ? c.home : "unset");
}

// The same order as for the data folder, without an option to override it.
TEST_F(StoreTest, CacheFolderRule) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg-cache", "/home/p", "/xdg-cache/gatewatch"},
        {"", "/home/p", "/home/p/.cache/gatewatch"},
        {"not/absolute", "/home/p", "/home/p/.cache/gatewatch"},
        {nullptr, "/home/p", "/home/p/.cache/gatewatch"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveCacheFolder(c.xdg, c.home), fs::path(c.expected))
            << (c.xdg ? c.xdg : "unset") << " | " << (c.home ? c.home : "unset");
}

TEST_F(StoreTest, SafeFromSeveralThreads) {
    // One store is shared by the four threads, so its own locking is what is tested.
    SettingsStore store(folder_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            // Only this thread writes this key, so a read right after a set must give the same
            // number; "shared" is the key they compete for.
            const std::string own = "thread" + std::to_string(t);
            for (int i = 1; i <= 50; ++i) {
                store.setInt(own, i);
                store.setText("shared", own);
                // A mismatch is noted in the store itself and checked once the threads have been
                // joined.
                if (store.getInt(own) != i) store.setText("wrong", own);
                store.entries();
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(store.getInt("thread" + std::to_string(t)), 50);
    EXPECT_FALSE(store.has("wrong"));
    // Whichever thread wrote last, the text must be one whole name.
    EXPECT_EQ(store.getText("shared").rfind("thread", 0), 0u);
    EXPECT_TRUE(errors().empty());
}

// A writer killed at random moments, over and over: progress never goes back past a set that had
// returned, the two keys written in order stay consistent, and no open ever finds damage. Every other
// kill may land while the child is still opening; the rest land once it has begun writing.
TEST_F(StoreTest, KilledAtRandomMomentsKeepsOldOrNewValues) {
    // A fixed seed repeats the same delays, though not the exact moment at which each kill lands.
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    // What the store must hold at least: what the last check saw, raised by what the child reported.
    std::int32_t minLevel = 0, minCoins = 0;
    int killsWhileWriting = 0;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each side closes the end it does not use. Were the parent to keep the write end
            // open, its last read loop would never see the end of the pipe.
            close(pipeEnds[0]);
            SettingsStore store(folder_);
            // Finish a pair cut short by the previous kill, then go on.
            const std::int32_t start = store.getInt(kLevelNo);
            // With level 7 and 600 coins the kill fell between the two sets, and the coins are
            // brought up to 700.
            if (store.getInt(kCoins) != 100 * start) store.setInt(kCoins, 100 * start);
            // 0 says "open"; every later number is a pair whose sets have both returned.
            for (std::int32_t level = start;; ++level) {
                if (level > start) {
                    // The level goes first, then the coins, so a kill can leave the coins one step
                    // behind but never ahead.
                    store.setInt(kLevelNo, level);
                    store.setInt(kCoins, 100 * level);
                }
                const std::int32_t report = level > start ? level : 0;
                if (::write(pipeEnds[1], &report, sizeof report) != sizeof report) _exit(1);
                // Folding the log in now and then lets kills land during a checkpoint too.
                if (level % 16 == 0) store.save();
            }
        }
        close(pipeEnds[1]);
        std::int32_t report = 0;
        // Every other kill waits until the child has written a first pair, so at least half of them
        // land mid-writing however busy the machine is.
        const bool waitForWriting = iteration % 2 == 1;
        bool wrote = false;
        if (waitForWriting) {
            do {
                // Blocks until the child reports. If the child dies early, the read returns 0
                // bytes and the test fails instead of hanging.
                ASSERT_EQ(read(pipeEnds[0], &report, sizeof report), ssize_t(sizeof report));
                minLevel = std::max(minLevel, report);
                minCoins = std::max(minCoins, 100 * report);
            } while (report == 0);
            wrote = true;
        }
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Reports written before the kill are still in the pipe. Both sets of each had returned,
        // so they raise what the store must hold; the loop ends once the pipe is empty, as the
        // dead child held the last write end.
        while (read(pipeEnds[0], &report, sizeof report) == sizeof report) {
            wrote = wrote || report > 0;
            minLevel = std::max(minLevel, report);
            minCoins = std::max(minCoins, 100 * report);
        }
        close(pipeEnds[0]);
        killsWhileWriting += wrote;

        // Closed again at the end of the iteration, before the next fork: an SQLite connection
        // must not be carried into a child process.
        SettingsStore store(folder_);
        const std::int32_t levelNo = store.getInt(kLevelNo);
        const std::int32_t coins = store.getInt(kCoins);
        ASSERT_GE(levelNo, minLevel) << "iteration " << iteration;
        ASSERT_GE(coins, minCoins) << "iteration " << iteration;
        // For level 7 either 700 or 600 coins are allowed, the second when the kill came between
        // the two sets.
        ASSERT_TRUE(coins == 100 * levelNo || coins == 100 * (levelNo - 1))
            << "iteration " << iteration << ": levelno " << levelNo << ", Coins " << coins;
        minLevel = levelNo;
        minCoins = coins;
    }
    // The 500 rounds that wait for a first pair all count, so 200 leaves a wide margin.
    EXPECT_GT(killsWhileWriting, 200);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(asideFiles().empty());
}

} // namespace
} // namespace gw
