#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <sqlite3.h>

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/StageProgressDomain.h"
#include "game/flow/UniquePlayerPrefs.h"

namespace {

/// A store in a fresh folder, current for the test.
class StoredValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("pelorin-stored-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        (void)store.Open(folder);
        engine::PreferenceStore::SetCurrent(&store);
    }
    void TearDown() override
    {
        engine::PreferenceStore::SetCurrent(nullptr);
        std::filesystem::remove_all(folder);
    }

    /// Keys in the SQLite file itself, read with sqlite3 (not through the store).
    std::vector<std::string> KeysOnDisk()
    {
        std::vector<std::string> keys;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((folder / engine::PreferenceStore::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return keys;
        }
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type='table'", -1, &statement, nullptr);
        std::string table;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            table = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        const std::string query = "SELECT * FROM \"" + table + "\"";
        sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    std::filesystem::path folder;
    engine::PreferenceStore store;
};

TEST_F(StoredValuesTest, CounterIsStoredUnderThePrefixAndSavedByIncrement)
{
    auto prefs = std::make_shared<SDM::UniquePlayerPrefs>("Vantrel");
    SDM::StageProgressDomain progress(prefs);
    EXPECT_EQ(progress.GetProgress(), 0);
    progress.IncrementStageProgress();
    EXPECT_EQ(progress.GetProgress(), 1);
    EXPECT_EQ(KeysOnDisk(), (std::vector<std::string>{"VantrelVYGzKj9ra9U8QM65"}));
    EXPECT_FALSE(store.HasKey("VYGzKj9ra9U8QM65"));

    progress.OverwriteStageProgressForDebug(7);
    EXPECT_EQ(store.GetInt("VantrelVYGzKj9ra9U8QM65", 0), 7);

    progress.ResetStageProgress();
    EXPECT_EQ(progress.GetProgress(), 0);
    // The reset forces no save: the file still holds the counter.
    EXPECT_EQ(KeysOnDisk(), (std::vector<std::string>{"VantrelVYGzKj9ra9U8QM65"}));
}

TEST_F(StoredValuesTest, CounterStopsAtTheIntLimit)
{
    auto prefs = std::make_shared<SDM::UniquePlayerPrefs>("Vantrel");
    SDM::StageProgressDomain progress(prefs);
    progress.OverwriteStageProgressForDebug(std::numeric_limits<int>::max());
    progress.IncrementStageProgress();
    EXPECT_EQ(progress.GetProgress(), std::numeric_limits<int>::max());
}

TEST_F(StoredValuesTest, PrefixedWritesDoNotSaveAndDeleteAllRemovesBareKeysToo)
{
    SDM::UniquePlayerPrefs prefs("Vantrel");
    store.SetInt("StageNo", 4);
    store.SetInt("679881c151864ffaa8fd30e091aeebdb", 1);
    (void)store.Save();
    prefs.SetInt("a", 1);
    prefs.SetFloat("b", 2.5f);
    prefs.SetString("c", "x");
    EXPECT_TRUE(prefs.HasKey("a"));
    EXPECT_TRUE(store.HasKey("Vantrela"));
    EXPECT_EQ(prefs.GetFloat("b", 0.0f), 2.5f);
    EXPECT_EQ(prefs.GetString("c", ""), "x");
    EXPECT_EQ(KeysOnDisk(), (std::vector<std::string>{"679881c151864ffaa8fd30e091aeebdb", "StageNo"}));
    prefs.DeleteAll();
    prefs.Save();
    EXPECT_TRUE(KeysOnDisk().empty());
    EXPECT_EQ(store.GetInt("StageNo", 1), 1);
}

} // namespace
