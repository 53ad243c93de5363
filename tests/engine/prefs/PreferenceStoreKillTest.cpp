// A saving process killed at random moments: the store file is always whole, holds one save and
// never goes back behind a save that returned.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/TempDataFolder.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 500;
// Kills land anywhere from the start of the child to this long after its first save returned
// (or as long again as it took to get there, when that is longer: sanitizer builds start slowly),
// so they catch it starting, opening, creating the file and in the middle of its saves.
constexpr std::chrono::microseconds kSavingWindow{20000};
// Every so many rounds the child starts in an empty folder, so some kills land while it creates
// the store file.
constexpr int kFreshFolderEvery = 25;

// A running prefs_kill_child with its stdout on a pipe.
class Child {
public:
    explicit Child(const fs::path& dataDir)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string program = PREFS_KILL_CHILD;
        const std::string dir = dataDir.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dir.c_str()), nullptr};
        const int rc = ::posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _out = fds[0];
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(rc);
            _pid = -1;
        }
    }
    ~Child()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) {
            ::close(_out);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return _pid > 0; }

    /// Kills the child and waits for it; false (with a failure) if it had ended by itself.
    bool Kill()
    {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            return true;
        }
        ADD_FAILURE() << "the child ended by itself with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }

    /// Waits until the child has printed its first line (its first save returned); false if it
    /// ended first.
    bool WaitForFirstSave()
    {
        char c = 0;
        ssize_t n;
        while ((n = ::read(_out, &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
            if (n == 1 && c == '\n') {
                return true;
            }
        }
        return false;
    }

    /// The last counter the child printed (it printed each only after its Save returned).
    std::optional<std::int64_t> LastPrinted()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(_out, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        // Only whole lines count.
        const std::size_t end = text.rfind('\n');
        if (end == std::string::npos) {
            return std::nullopt;
        }
        const std::size_t previous = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
        const std::size_t from = previous == std::string::npos ? 0 : previous + 1;
        return std::stoll(text.substr(from, end - from));
    }

private:
    pid_t _pid = -1;
    int _out = -1;
};

std::string IntegrityCheck(const fs::path& file)
{
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return verdict;
}

// How long a child takes from its start to its first returned save in an empty folder (the
// slowest of a few tries).
std::chrono::microseconds TimeToFirstSave(const fs::path& dataDir)
{
    std::chrono::microseconds slowest{0};
    for (int i = 0; i < 3; ++i) {
        fs::remove_all(dataDir);
        const auto start = std::chrono::steady_clock::now();
        Child child(dataDir);
        if (!child.Started() || !child.WaitForFirstSave()) {
            ADD_FAILURE() << "the child never saved";
            break;
        }
        slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start));
        child.Kill();
    }
    fs::remove_all(dataDir);
    return slowest;
}

TEST(PreferenceStoreKillTest, KilledSaverLeavesOneWholeSaveNoOlderThanTheLastReturned)
{
    test::TempDataFolder folder;
    test::LogCapture log;
    const char* seedText = std::getenv("PELORIN_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("PELORIN_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const std::chrono::microseconds startup = TimeToFirstSave(folder.Dir());
    ASSERT_GT(startup.count(), 0);
    std::uniform_int_distribution<std::int64_t> delay(0, (startup + std::max(kSavingWindow, startup)).count());

    // The value the file held after the previous kill (0: no save yet).
    std::int64_t stored = 0;
    int killedAfterSaves = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        if (round > 0 && round % kFreshFolderEvery == 0) {
            fs::remove_all(folder.Dir());
            stored = 0;
        }
        Child child(folder.Dir());
        ASSERT_TRUE(child.Started());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_TRUE(child.Kill());
        const std::optional<std::int64_t> printed = child.LastPrinted();

        // Nothing this round returned: the file holds the previous save or the one in flight.
        std::int64_t floor = stored;
        if (printed) {
            ASSERT_GT(*printed, stored) << "the child should go on from the stored counter";
            floor = *printed;
            ++killedAfterSaves;
        }
        ASSERT_FALSE(fs::exists(folder.File().string() + ".corrupt")) << "a killed save left a damaged file";
        if (!fs::exists(folder.File())) {
            ASSERT_EQ(floor, 0) << "the store file vanished after a save";
            continue;
        }
        ASSERT_EQ(IntegrityCheck(folder.File()), "ok");

        engine::PreferenceStore store;
        ASSERT_EQ(store.Open(folder.Dir()), engine::PreferenceStore::OpenOutcome::Loaded);
        if (!store.HasKey("kill.int")) {
            ASSERT_EQ(floor, 0) << "a returned save is missing";
            continue;
        }
        const std::int32_t value = store.GetInt("kill.int", -1);
        // All three from one and the same save.
        ASSERT_EQ(store.GetFloat("kill.float", -1.0f), static_cast<float>(value));
        ASSERT_EQ(store.GetString("kill.string"), std::to_string(value));
        ASSERT_GE(value, floor) << "a save that returned was lost";
        ASSERT_LE(value, floor + 1) << "the file holds a save that never happened";
        stored = value;
    }
    // The delays must really have caught the child in the middle of its saving.
    EXPECT_GT(killedAfterSaves, kKills / 4);
    EXPECT_GT(stored, kFreshFolderEvery);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
}

} // namespace
