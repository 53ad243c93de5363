// Stores that cannot be read or written: damaged files, read-only and full disks, missing folders.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/TempDataFolder.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::PreferenceStore;
using Outcome = PreferenceStore::OpenOutcome;
namespace fs = std::filesystem;

// Tests run as root, whom file modes do not stop. While this lives, the calling thread's file
// access is checked as user "nobody" (setfsuid also drops the capabilities that bypass file
// modes, and setting it back restores them), so a chmod means for the store what it says.
class ScopedUnprivilegedFiles {
public:
    ScopedUnprivilegedFiles()
    {
        // Under any other user the file modes already apply, so nothing is changed and _active
        // stays false.
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            _active = true;
            // setfsuid reports no error: it returns the previous id whether or not it worked. A
            // second call with the invalid id -1 changes nothing and returns the id now in force,
            // which shows whether the first call took.
            EXPECT_EQ(::setfsuid(static_cast<uid_t>(-1)), kNobody) << "setfsuid did not take";
        }
    }
    ~ScopedUnprivilegedFiles()
    {
        // The switch was made from root alone, so 0 is the id to go back to.
        if (_active) {
            ::setfsuid(0);
        }
    }
    ScopedUnprivilegedFiles(const ScopedUnprivilegedFiles&) = delete;
    ScopedUnprivilegedFiles& operator=(const ScopedUnprivilegedFiles&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool _active = false;
};

// A disk that takes no more bytes: every write to a regular file fails (EFBIG, as a full disk
// fails with ENOSPC), for this process, while this lives.
class ScopedFullDisk {
public:
    ScopedFullDisk()
    {
        // A write past the size limit raises SIGXFSZ, which by default ends the process. Ignored,
        // it lets the write fail with EFBIG, which the store can report.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_old);
        rlimit none = _old;
        // Just the soft limit drops to zero. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privilege.
        none.rlim_cur = 0;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    ~ScopedFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        // The handler comes back after the limit is lifted; the other way round, a write in
        // between could end the process.
        std::signal(SIGXFSZ, _oldHandler);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

// A small file system of its own (a tmpfs) at `where`, mounted in a mount namespace private to
// this test process, so nobody else sees it and it goes away with the process whatever happens.
// Needs root (CAP_SYS_ADMIN); Mounted() says whether it worked and Why() why not.
class ScopedSmallDisk {
public:
    // The steps build on each other: a private namespace first, then private mounts, then the
    // tmpfs. A failure at any of them leaves its reason in _why and _mounted false, and the caller
    // decides whether to skip.
    ScopedSmallDisk(const fs::path& where, const char* size)
        : _where(where)
    {
        fs::create_directories(where);
        if (::unshare(CLONE_NEWNS) != 0) {
            _why = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            return;
        }
        // A new namespace still shares mount events with the old one where the mounts were shared.
        // Making the whole tree private keeps the tmpfs from showing up outside this process.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _why = std::string("making mounts private: ") + std::strerror(errno);
            return;
        }
        const std::string options = std::string("size=") + size;
        if (::mount("pelorin-test", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            _why = std::string("mounting a tmpfs: ") + std::strerror(errno);
            return;
        }
        _mounted = true;
    }
    ~ScopedSmallDisk()
    {
        // If mounting failed there is nothing to undo. MNT_DETACH takes the mount out of the tree
        // even while a file on it is still open.
        if (_mounted) {
            ::umount2(_where.c_str(), MNT_DETACH);
        }
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

    bool Mounted() const { return _mounted; }
    const std::string& Why() const { return _why; }

    /// Writes a file of zeros until the file system is full; returns the error that stopped it.
    int Fill(const fs::path& file) const
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return errno;
        }
        const std::string block(4096, '\0');
        int error = 0;
        // A short write counts as progress and the loop goes on; the next write then gets the
        // error. On a full disk the result is ENOSPC.
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n < 0) {
                // Saved at once, because close may change errno.
                error = errno;
                break;
            }
        }
        ::close(fd);
        return error;
    }

private:
    fs::path _where;
    bool _mounted = false;
    std::string _why;
};

// With 60 bytes each, the values alone take 300 * 60 = 18000 bytes, so a file with 4096-byte pages
// has more than four of them and the damage to page 2 hits a real page.
constexpr int kSavedKeys = 300;

std::string KeyName(int i) { return "key." + std::to_string(i); }

// Enough values for a database of several pages.
void FillAndSave(PreferenceStore& store)
{
    for (int i = 0; i < kSavedKeys; ++i) {
        // The letter follows from the index, so a test can tell whose value it got: key.0 holds
        // 'a', key.7 holds 'h' and key.299 holds 'n' (299 % 26 = 13).
        store.SetString(KeyName(i), std::string(60, static_cast<char>('a' + i % 26)));
    }
    // The marker the tests look at: they change it later and see from its value which save a file
    // holds.
    store.SetInt("stage", 3);
    ASSERT_TRUE(store.Save());
}

// Works through a connection of its own, so to an open PreferenceStore it is another writer to the
// same file.
void ExecSql(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and must be freed by it; without an error it is null,
    // which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

// The SQLite header stores the page size big-endian at bytes 16 and 17: 0x10 0x00 gives 16 * 256 +
// 0 = 4096. The largest size, 65536, does not fit in two bytes and is written as 1.
std::size_t PageSize(const std::string& file)
{
    const auto hi = static_cast<unsigned char>(file.at(16));
    const auto lo = static_cast<unsigned char>(file.at(17));
    const std::size_t size = hi * 256u + lo;
    return size == 1 ? 65536 : size;
}

// The same count and seed give the same bytes, so a test can make the expected contents again
// instead of keeping them.
std::string RandomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Overwrites the 4-byte big-endian header field at `offset` of a store file.
std::string SetHeaderField(std::string file, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        // The highest byte goes first: the shifts are 24, 16, 8 and 0, so the value 7 is written
        // as 00 00 00 07. A file too short for the field makes at() throw.
        file.at(offset + i) = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    }
    return file;
}

// Overwrites the b-tree page header of the 1-based page `page` with bytes no page type has.
std::string DamagePage(std::string file, std::size_t page)
{
    // Pages count from 1, so with 4096-byte pages page 2 starts at byte 4096. A b-tree page header
    // takes 8 or 12 bytes, and 12 covers both kinds. For page 1 the same bytes would fall on the
    // file header instead.
    const std::size_t start = (page - 1) * PageSize(file);
    for (std::size_t i = 0; i < 12 && start + i < file.size(); ++i) {
        file[start + i] = static_cast<char>(0xFF);
    }
    return file;
}

// Gives each test a data folder and a log capture of its own, so that counts of log lines start at
// zero and no store file is left from another test.
class PreferenceStoreFailureTest : public ::testing::Test {
protected:
    // The name the store gives the first damaged file it moves away; later ones get a number
    // behind it.
    fs::path Aside() const { return folder.File().string() + ".corrupt"; }
    // The write-ahead log that SQLite keeps beside the database while it is in use.
    fs::path Wal() const { return folder.File().string() + "-wal"; }

    // Informational lines are left out, so a test can ask for exactly one complaint whatever else
    // the store logs.
    std::size_t Problems() const { return log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error); }

    void TearDown() override
    {
        // The capture holds the lines back during the test, so they are printed here when a check
        // failed, or on request through the variable.
        if (HasFailure() || std::getenv("PREFS_SHOW_LOG")) {
            for (const auto& [level, text] : log.Lines()) {
                std::printf("log [%s] %s\n", std::string(engine::LogLevelName(level)).c_str(), text.c_str());
            }
        }
    }

    test::TempDataFolder folder;
    test::LogCapture log;
};

struct DamageCase {
    const char* name;
    /// Turns the bytes of a valid, closed store file into the damaged file.
    std::function<std::string(const std::string&)> damage;
};

// GoogleTest finds this function by the type's namespace and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class PreferenceStoreDamageTest : public PreferenceStoreFailureTest,
                                  public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferenceStoreDamageTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    {
        PreferenceStore store;
        // A folder without a store file also counts as Loaded; StartedFromDefaults is kept for a
        // file that had to be given up.
        ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
        FillAndSave(store);
    }
    // Values still in the log would be absent from the bytes damaged below, and the log could also
    // repair the damage.
    ASSERT_FALSE(fs::exists(Wal())) << "closing should have folded the log into the file";
    const std::string damaged = GetParam().damage(test::ReadBytes(folder.File()));
    test::WriteBytes(folder.File(), damaged);

    {
        PreferenceStore store;
        ASSERT_EQ(store.Open(folder.Dir()), Outcome::StartedFromDefaults);
        EXPECT_FALSE(store.HasKey(KeyName(0)));
        // The saved stage was 3, so getting the default 1 shows that nothing of the damaged file
        // came through.
        EXPECT_EQ(store.GetInt("stage", 1), 1);
        EXPECT_FALSE(store.HasUnsavedChanges());

        // One line that says what happened and what the game does.
        ASSERT_EQ(Problems(), 1u);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("could not be read"));
        EXPECT_TRUE(log.Contains(Aside().string()));
        EXPECT_TRUE(log.Contains("starts from default settings"));
        EXPECT_TRUE(fs::exists(Aside()));
        EXPECT_TRUE(test::ReadBytes(Aside()) == damaged) << "the moved-aside file differs from the damaged one";

        // The new file must work like any other: the value saved here is read by a third store,
        // which finds nothing to complain about and leaves the moved-aside file alone.
        store.SetInt("stage", 5);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
    EXPECT_EQ(store.GetInt("stage"), 5);
    EXPECT_TRUE(test::ReadBytes(Aside()) == damaged) << "the moved-aside file differs from the damaged one";
    EXPECT_EQ(Problems(), 1u);
}

// An empty file counts as damaged, unlike a missing one. The cut at 60 bytes falls inside SQLite's
// 100-byte header, while the cut at half leaves the header whole and loses pages. The last page's
// number is the file size divided by the page size. The final function turns the case names into
// test names, which may hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferenceStoreDamageTest,
    ::testing::Values(
        DamageCase{"RandomBytes", [](const std::string&) { return RandomBytes(8192, 7); }},
        DamageCase{"ZeroBytes", [](const std::string&) { return std::string(); }},
        DamageCase{"TruncatedInHeader", [](const std::string& file) { return file.substr(0, 60); }},
        DamageCase{"TruncatedToHalf", [](const std::string& file) { return file.substr(0, file.size() / 2); }},
        DamageCase{"DamagedTableRoot", [](const std::string& file) { return DamagePage(file, 2); }},
        DamageCase{"DamagedLastPage",
                   [](const std::string& file) { return DamagePage(file, file.size() / PageSize(file)); }},
        // Header fields SQLite refuses with a plain error rather than a corruption code.
        DamageCase{"UnknownSchemaFormat", [](const std::string& file) { return SetHeaderField(file, 44, 0x20612064); }},
        DamageCase{"UnknownTextEncoding", [](const std::string& file) { return SetHeaderField(file, 56, 7); }},
        DamageCase{"GarbageAfterHeader",
                   [](const std::string& file) { return file.substr(0, 100) + RandomBytes(file.size() - 100, 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A second, third... damaged file goes beside the ones kept before, none overwritten.
TEST_F(PreferenceStoreFailureTest, EachDamagedFileIsKeptUnderItsOwnName)
{
    const fs::path names[] = {Aside(), folder.File().string() + ".corrupt.2", folder.File().string() + ".corrupt.3"};
    // The damaged file is written before any store has opened the folder, so the folder must be
    // made here.
    fs::create_directories(folder.Dir());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("damage " + std::to_string(round + 1));
        const std::string damaged = RandomBytes(4096, 20 + round);
        test::WriteBytes(folder.File(), damaged);
        PreferenceStore store;
        ASSERT_EQ(store.Open(folder.Dir()), Outcome::StartedFromDefaults);
        EXPECT_TRUE(log.Contains(names[round].string()));
        // Seeds 20, 21 and 22 belong to the three rounds, so the bytes of each kept file can be
        // made again and compared after every new damage.
        for (int kept = 0; kept <= round; ++kept) {
            EXPECT_TRUE(test::ReadBytes(names[kept]) == RandomBytes(4096, 20 + kept)) << names[kept];
        }
    }
    // Damage found while saving is numbered the same way.
    PreferenceStore store;
    // The last damaged file has already been moved away, so this open has nothing to complain
    // about.
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
    FillAndSave(store);
    // A write from outside makes the store's cached pages out of date, so the next save has to
    // read the file again and meets the damage. The checkpoint empties the log into the main file,
    // so no intact copy of page 2 is left in the log.
    ExecSql(folder.File(), "INSERT INTO prefs VALUES ('outside', 1, 1); PRAGMA wal_checkpoint(TRUNCATE);");
    test::WriteBytes(folder.File(), DamagePage(test::ReadBytes(folder.File()), 2));
    store.SetInt("stage", 9);
    ASSERT_TRUE(store.Save());
    // The three names from the loop are taken, so the fourth damage gets number 4 even though a
    // save found it.
    EXPECT_TRUE(fs::exists(folder.File().string() + ".corrupt.4"));
    EXPECT_TRUE(test::ReadBytes(names[0]) == RandomBytes(4096, 20));
}

// The header's write version above 2 makes SQLite open the file for reading only, though the
// file and its folder are writable: it would never save again. It counts as damaged, but its
// values are still good and are kept.
TEST_F(PreferenceStoreFailureTest, FileThatSqliteOnlyReadsIsReplacedKeepingItsValues)
{
    const auto writeVersion = [](std::string file, char version) {
        // Byte 18 of the SQLite header is the write version; the read version next to it stays
        // valid, so the file can still be read.
        file.at(18) = version;
        return file;
    };
    // The key index sends one key to another row (the row id of its entry changed): the check at
    // open does not compare an index with its table, so such a file still reads.
    const auto damageIndex = [](std::string file) {
        // In the table the key is followed by its kind (3, a string) and its value; in the index
        // by its one-byte row id.
        const std::string key = KeyName(7);
        std::size_t entries = 0;
        for (std::size_t at = file.find(key); at != std::string::npos; at = file.find(key, at + 1)) {
            const std::size_t next = at + key.size();
            const unsigned char after = static_cast<unsigned char>(file.at(next));
            // The text "key.7" also begins "key.70" to "key.79", which the digit test passes over.
            // A 3 followed by 'h' is the table row, because key.7 holds sixty times 'h'. What is
            // left is the index entry.
            if (std::isdigit(after) || (after == 3 && file.at(next + 1) == 'h')) {
                continue;
            }
            // Moves the entry to a neighbouring row, for example 8 to 7. Row 1 goes to 2, because
            // going down would give 0, which is no row of the table.
            file[next] = static_cast<char>(after == 1 ? 2 : after - 1);
            ++entries;
        }
        // No match would leave the index intact and the case would test nothing; more than one
        // would mean that other bytes were changed too.
        EXPECT_EQ(entries, 1u) << "the key's index entry was not found";
        return file;
    };
    const struct {
        const char* name;
        std::function<std::string(const std::string&, const fs::path&)> damage;
    } cases[] = {
        {"write version 3", [&](const std::string& f, const fs::path&) { return writeVersion(f, 3); }},
        {"write version 255, damaged index",
         [&](const std::string& f, const fs::path&) { return writeVersion(damageIndex(f), char(255)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder and log, so the count of one complaint and the name
        // ".corrupt" hold for both.
        test::TempDataFolder caseFolder(std::string("-") + c.name);
        test::LogCapture caseLog;
        const fs::path file = caseFolder.File();
        {
            PreferenceStore store;
            ASSERT_EQ(store.Open(caseFolder.Dir()), Outcome::Loaded);
            FillAndSave(store);
        }
        const std::string damaged = c.damage(test::ReadBytes(file), file);
        test::WriteBytes(file, damaged);

        {
            PreferenceStore store;
            // Loaded rather than StartedFromDefaults: the file was replaced, but its values were
            // carried over.
            ASSERT_EQ(store.Open(caseFolder.Dir()), Outcome::Loaded);
            EXPECT_EQ(store.GetInt("stage"), 3);
            EXPECT_EQ(store.GetString(KeyName(kSavedKeys - 1)).size(), 60u);
            EXPECT_FALSE(store.HasUnsavedChanges()) << "the values should already be in the new file";
            ASSERT_EQ(caseLog.Count(engine::LogLevel::Warning) + caseLog.Count(engine::LogLevel::Error), 1u);
            EXPECT_TRUE(caseLog.Contains(file.string() + ".corrupt"));
            EXPECT_TRUE(test::ReadBytes(file.string() + ".corrupt") == damaged);

            store.SetInt("stage", 4);
            ASSERT_TRUE(store.Save());
            // A second save after the first shows that the new file goes on taking writes.
            store.SetInt("stage", 5);
            ASSERT_TRUE(store.Save());
        }
        PreferenceStore reopened;
        ASSERT_EQ(reopened.Open(caseFolder.Dir()), Outcome::Loaded);
        EXPECT_EQ(reopened.GetInt("stage"), 5);
        EXPECT_EQ(reopened.GetString(KeyName(0)), std::string(60, 'a'));
        // This is the key whose index entry was changed. It must come back with its own letter,
        // not with that of the row the entry pointed to.
        EXPECT_EQ(reopened.GetString(KeyName(7)), std::string(60, 'h'));
        EXPECT_EQ(caseLog.Count(engine::LogLevel::Warning) + caseLog.Count(engine::LogLevel::Error), 1u);
    }
}

// The same file met while the folder was read-only: the store waits for the folder, and once it
// is writable the first save finds the file refusing and rewrites everything into a new one.
TEST_F(PreferenceStoreFailureTest, FileThatSqliteOnlyReadsIsReplacedWhenTheFolderBecomesWritable)
{
    {
        PreferenceStore store;
        ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
        FillAndSave(store);
    }
    std::string bytes = test::ReadBytes(folder.File());
    bytes.at(18) = 3;
    test::WriteBytes(folder.File(), bytes);
    const auto folderPerms = fs::status(folder.Dir()).permissions();
    fs::permissions(folder.Dir(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Held in an optional so that the test can end it halfway with reset, before the store itself
    // goes away.
    std::optional<ScopedUnprivilegedFiles> readOnly(std::in_place);

    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::ReadOnly);
    store.SetInt("stage", 4);
    EXPECT_FALSE(store.Save().ok);

    // Root rights come back before the chmod, because changing modes is checked against the file
    // user id and "nobody" does not own the folder.
    readOnly.reset();
    fs::permissions(folder.Dir(), folderPerms);
    ASSERT_TRUE(store.Save());
    // The old file is moved aside unchanged, still with write version 3 and the stage from before.
    EXPECT_TRUE(test::ReadBytes(Aside()) == bytes);
    PreferenceStore reopened;
    ASSERT_EQ(reopened.Open(folder.Dir()), Outcome::Loaded);
    EXPECT_EQ(reopened.GetInt("stage"), 4);
    // This key was not touched since the open, so its presence shows that the save wrote all
    // values and not just the changed one.
    EXPECT_EQ(reopened.GetString(KeyName(kSavedKeys - 1)).size(), 60u);
}

TEST_F(PreferenceStoreFailureTest, AnotherProgramsDatabaseIsMovedAside)
{
    fs::create_directories(folder.Dir());
    // A sound SQLite file with a table of the same name but other columns: being readable is not
    // enough for the store to take it as its own.
    ExecSql(folder.File(), "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('x', x'00');");
    const std::string foreign = test::ReadBytes(folder.File());

    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::StartedFromDefaults);
    EXPECT_TRUE(test::ReadBytes(Aside()) == foreign) << "the moved-aside file differs from the foreign one";
    EXPECT_EQ(Problems(), 1u);
    // The name now goes into a new file with the store's own table, so the save meets no foreign
    // columns.
    store.SetString("name", "x");
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferenceStoreFailureTest, GarbageLogBesideAGoodFileLosesNothing)
{
    {
        PreferenceStore store;
        ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
        FillAndSave(store);
    }
    // SQLite checks the header and checksums of a log and ignores one that does not match. The
    // values are all in the main file, so nothing is lost and nothing is worth a warning.
    test::WriteBytes(Wal(), RandomBytes(5000, 11));

    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
    EXPECT_EQ(store.GetInt("stage"), 3);
    EXPECT_EQ(store.GetString(KeyName(kSavedKeys - 1)).size(), 60u);
    EXPECT_FALSE(fs::exists(Aside()));
    EXPECT_EQ(Problems(), 0u);
}

TEST_F(PreferenceStoreFailureTest, DamageFoundWhileSavingRewritesEverythingIntoANewFile)
{
    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
    FillAndSave(store);

    // Another writer changes the file (so the store cannot trust what it cached), then the disk
    // damages a page under the running game.
    ExecSql(folder.File(), "INSERT INTO prefs VALUES ('outside', 1, 1); PRAGMA wal_checkpoint(TRUNCATE);");
    {
        // Opened for reading and writing, the file is overwritten in place and not truncated or
        // replaced, so the store's open connection sees the damage. The block ends before the save
        // so that the stream is flushed.
        std::fstream file(folder.File(), std::ios::binary | std::ios::in | std::ios::out);
        const std::string bytes = test::ReadBytes(folder.File());
        const std::string damaged = DamagePage(bytes, 2);
        file.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    }

    store.SetInt("stage", 9);
    // The save has to succeed in spite of the damage: the store still has all values in memory and
    // writes them to a new file.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains("found damaged while saving"));
    EXPECT_TRUE(fs::exists(Aside()));

    PreferenceStore reopened;
    ASSERT_EQ(reopened.Open(folder.Dir()), Outcome::Loaded);
    EXPECT_EQ(reopened.GetInt("stage"), 9);
    // Not changed since the first save, so it is in the new file because everything was written
    // again.
    EXPECT_EQ(reopened.GetString(KeyName(0)), std::string(60, 'a'));
}

TEST_F(PreferenceStoreFailureTest, ReadOnlyFolderFailsSavesAndKeepsOldFileAndNewValues)
{
    {
        PreferenceStore store;
        ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
        store.SetInt("stage", 3);
        store.SetString("name", "old");
        ASSERT_TRUE(store.Save());
    }
    const std::string before = test::ReadBytes(folder.File());
    // File and folder both lose their write bits: SQLite needs the folder as well, to create its
    // log. The execute bits stay on the folder, as without them the file could not be reached.
    fs::permissions(folder.File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder.Dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::optional<ScopedUnprivilegedFiles> readOnly(std::in_place);

    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::ReadOnly);
    EXPECT_EQ(store.GetInt("stage"), 3);
    EXPECT_EQ(Problems(), 1u);
    EXPECT_TRUE(log.Contains("read-only"));

    store.SetInt("stage", 4);
    // A deletion has to stay pending like a changed value, or the old name would come back after
    // the later save.
    store.DeleteKey("name");
    const PreferenceStore::SaveResult failed = store.Save();
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.message.empty());
    // A repeated failure returns the same result but adds no log line, so a game that saves often
    // does not fill the log.
    EXPECT_FALSE(store.Save().ok);
    // Said once, at open; the values stay in memory and pending.
    EXPECT_EQ(Problems(), 1u);
    EXPECT_EQ(store.GetInt("stage"), 4);
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(test::ReadBytes(folder.File()) == before) << "the store file changed";
    {
        // A second store on the same folder shows what is on disk: the old stage and the name that
        // the first store has deleted in memory.
        PreferenceStore reader;
        ASSERT_EQ(reader.Open(folder.Dir()), Outcome::ReadOnly);
        EXPECT_EQ(reader.GetInt("stage"), 3);
        EXPECT_EQ(reader.GetString("name"), "old");
    }

    // Writable again: the next save goes through.
    readOnly.reset();
    fs::permissions(folder.Dir(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(folder.File(), fs::perms::owner_write, fs::perm_options::add);
    // No value is set again after the failure; the save writes the changes still pending from
    // before.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains("again"));
    PreferenceStore reopened;
    ASSERT_EQ(reopened.Open(folder.Dir()), Outcome::Loaded);
    EXPECT_EQ(reopened.GetInt("stage"), 4);
    EXPECT_FALSE(reopened.HasKey("name"));
}

TEST_F(PreferenceStoreFailureTest, FullDiskFailsSavesAndKeepsOldFileAndNewValues)
{
    PreferenceStore store;
    ASSERT_EQ(store.Open(folder.Dir()), Outcome::Loaded);
    store.SetInt("stage", 3);
    ASSERT_TRUE(store.Save());

    store.SetInt("stage", 4);
    // Longer than several 4096-byte pages, so writing it takes more than one page; the reader
    // below checks that no part of a failed save counts.
    store.SetString("long", std::string(20000, 'x'));
    {
        // The limit covers the two failing saves alone and is lifted before the reader opens the
        // file.
        ScopedFullDisk full;
        const PreferenceStore::SaveResult failed = store.Save();
        EXPECT_FALSE(failed.ok);
        EXPECT_FALSE(failed.message.empty());
        EXPECT_FALSE(store.Save().ok);
    }
    // Two saves failed, but the error is logged for the first one only.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("could not save"));
    EXPECT_EQ(store.GetInt("stage"), 4);
    EXPECT_TRUE(store.HasUnsavedChanges());
    {
        // The file still holds the last save.
        PreferenceStore reader;
        ASSERT_EQ(reader.Open(folder.Dir()), Outcome::Loaded);
        EXPECT_EQ(reader.GetInt("stage"), 3);
        EXPECT_FALSE(reader.HasKey("long"));
    }

    // The failed saves kept their changes pending, so with room again a plain Save is enough.
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    PreferenceStore reopened;
    ASSERT_EQ(reopened.Open(folder.Dir()), Outcome::Loaded);
    EXPECT_EQ(reopened.GetInt("stage"), 4);
    EXPECT_EQ(reopened.GetString("long").size(), 20000u);
}

TEST_F(PreferenceStoreFailureTest, FullFileSystemFailsSavesAndKeepsOldFileAndNewValues)
{
    // Declared before the stores, so it is destroyed after them and the file system stays until
    // they have closed their files.
    ScopedSmallDisk disk(folder.Root() / "disk", "256k");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no small file system to fill (" << disk.Why() << "); the file-size limit test covers it";
    }
    const fs::path dataDir = folder.Root() / "disk" / "data";
    const fs::path filler = folder.Root() / "disk" / "filler";
    PreferenceStore store;
    ASSERT_EQ(store.Open(dataDir), Outcome::Loaded);
    store.SetInt("stage", 3);
    store.SetString("name", "old");
    ASSERT_TRUE(store.Save());

    // Confirms that the disk is really full; a filler stopped by another error would leave room
    // and the save could succeed.
    ASSERT_EQ(disk.Fill(filler), ENOSPC);
    store.SetInt("stage", 4);
    store.SetString("long", std::string(20000, 'x'));
    const PreferenceStore::SaveResult failed = store.Save();
    EXPECT_FALSE(failed.ok);
    // The player-facing reason must name the cause, not just say that saving failed.
    EXPECT_NE(failed.message.find("full"), std::string::npos) << failed.message;
    EXPECT_FALSE(store.Save().ok);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_FALSE(fs::exists(dataDir / "prefs.sqlite.corrupt")) << "a full disk is no damage";
    // The game goes on with what it has.
    EXPECT_EQ(store.GetInt("stage"), 4);
    EXPECT_TRUE(store.HasUnsavedChanges());
    {
        // Reading the last save must work while the disk is still full and the first store is
        // open.
        PreferenceStore reader;
        ASSERT_EQ(reader.Open(dataDir), Outcome::Loaded);
        EXPECT_EQ(reader.GetInt("stage"), 3);
        EXPECT_EQ(reader.GetString("name"), "old");
        EXPECT_FALSE(reader.HasKey("long"));
    }

    // Deleting the filler makes room without touching the store's files, and the pending values go
    // out with the next save.
    fs::remove(filler);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains("again"));
    PreferenceStore reopened;
    ASSERT_EQ(reopened.Open(dataDir), Outcome::Loaded);
    EXPECT_EQ(reopened.GetInt("stage"), 4);
    EXPECT_EQ(reopened.GetString("long").size(), 20000u);
}

TEST_F(PreferenceStoreFailureTest, FirstRunOnAFullFileSystemSavesOnceThereIsRoom)
{
    ScopedSmallDisk disk(folder.Root() / "disk", "128k");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no small file system to fill (" << disk.Why() << ")";
    }
    const fs::path dataDir = folder.Root() / "disk" / "data";
    const fs::path filler = folder.Root() / "disk" / "filler";
    // Made before the disk is filled, so that it is the store file that finds no room and not the
    // folder.
    fs::create_directories(dataDir);
    ASSERT_EQ(disk.Fill(filler), ENOSPC);

    PreferenceStore store;
    // Without an existing file there is nothing to read, so the outcome is MemoryOnly and not
    // ReadOnly.
    ASSERT_EQ(store.Open(dataDir), Outcome::MemoryOnly);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    store.SetInt("stage", 2);
    EXPECT_FALSE(store.Save().ok);
    EXPECT_EQ(store.GetInt("stage"), 2);
    EXPECT_EQ(Problems(), 1u) << "a failed retry is not said again";

    fs::remove(filler);
    // A save in this state first tries to open the file again, so the store becomes a normal one
    // without a new Open.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains("can be used now"));
    EXPECT_EQ(store.GetInt("stage"), 2);
    PreferenceStore reopened;
    ASSERT_EQ(reopened.Open(dataDir), Outcome::Loaded);
    EXPECT_EQ(reopened.GetInt("stage"), 2);
}

TEST_F(PreferenceStoreFailureTest, WithoutAUsableFolderTheStoreRunsInMemory)
{
    const struct {
        const char* name;
        // Sets up the obstacle in the case's folder and returns the path to open, which need not
        // be the folder itself.
        std::function<fs::path(const test::TempDataFolder&)> prepare;
        // Set for the case that depends on file modes, since root would simply write into the
        // folder.
        bool unprivileged;
    } cases[] = {
        {"no folder given", [](const test::TempDataFolder&) { return fs::path(); }, false},
        {"folder is a file",
         [](const test::TempDataFolder& f) {
             test::WriteBytes(f.Dir(), "x");
             return f.Dir();
         },
         false},
        {"parent is a file",
         [](const test::TempDataFolder& f) {
             test::WriteBytes(f.Dir(), "x");
             return f.Dir() / "pelorin";
         },
         false},
        {"store file name is a folder",
         [](const test::TempDataFolder& f) {
             // Makes a directory at the path where the database file should be, so the folder is
             // usable but the file is not.
             fs::create_directories(f.File());
             return f.Dir();
         },
         false},
        {"read-only folder without a store",
         [](const test::TempDataFolder& f) {
             fs::create_directories(f.Dir());
             fs::permissions(f.Dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
             return f.Dir();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataFolder caseFolder(std::string("-") + c.name);
        test::LogCapture caseLog;
        // Runs before the switch to "nobody", who could not create the folder or change its mode.
        const fs::path dir = c.prepare(caseFolder);
        std::optional<ScopedUnprivilegedFiles> unprivileged;
        if (c.unprivileged) {
            unprivileged.emplace();
        }
        PreferenceStore store;
        ASSERT_EQ(store.Open(dir), Outcome::MemoryOnly);
        ASSERT_EQ(caseLog.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(caseLog.Contains("memory only"));

        store.SetInt("stage", 2);
        EXPECT_EQ(store.GetInt("stage"), 2);
        const PreferenceStore::SaveResult failed = store.Save();
        EXPECT_FALSE(failed.ok);
        EXPECT_FALSE(failed.message.empty());
        EXPECT_TRUE(store.HasUnsavedChanges());
        // Counts lines of any level: the one from the open is all, and the failed save adds
        // nothing.
        EXPECT_EQ(caseLog.Lines().size(), 1u);
        unprivileged.reset();
        // Asks for a regular file and not just for existence, because one case has a folder under
        // that name.
        EXPECT_FALSE(fs::is_regular_file(caseFolder.File()));
    }
}

} // namespace
