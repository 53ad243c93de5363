// A saving process killed at random moments: the store file is always whole, holds one save and
// never goes back behind a save that returned.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/TempDataFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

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

// A running prefs_kill_child on `dataDir`.
class Child : public test::ChildProcess {
public:
    explicit Child(const fs::path& dataDir) : ChildProcess({PREFS_KILL_CHILD, dataDir.string()}) {}

    /// Waits until the child has printed its first line (its first save returned); false if it
    /// ended first.
    bool WaitForFirstSave() { return ReadLine().has_value(); }

    /// The last counter the child printed (it printed each only after its Save returned).
    std::optional<std::int64_t> LastPrinted()
    {
        const std::vector<std::string> lines = RemainingLines();
        if (lines.empty()) {
            return std::nullopt;
        }
        return std::stoll(lines.back());
    }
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
