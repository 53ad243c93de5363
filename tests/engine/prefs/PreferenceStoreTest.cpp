/*
 * Exercises the preference store from the outside: values go in through the setters, `Save()`
 * commits them, and a later store on the same folder shows what really reached the file. Most
 * round trips therefore close the first store, by ending its block or by `reset()`, before opening
 * the next. Where a store has to stay open, a second one on the same folder reads the committed
 * state beside it. The later tests cover saves held back by transactions, changes made before
 * `Open()`, and the saves that an attached engine triggers on pause and shutdown.
 */
#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/loop/Engine.h"
#include "tests/engine/prefs/TempDataFolder.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::PreferenceStore;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so no test sees the folder or the captured log
// lines of another.
class PreferenceStoreTest : public ::testing::Test {
protected:
    /// A store on the test's data folder, opened and expected to load.
    std::unique_ptr<PreferenceStore> OpenStore()
    {
        auto store = std::make_unique<PreferenceStore>();
        // `EXPECT_EQ` and not `ASSERT_EQ`: a fatal assertion returns without a value, which does
        // not compile in a function that returns a pointer.
        EXPECT_EQ(store->Open(folder.Dir()), PreferenceStore::OpenOutcome::Loaded);
        return store;
    }

    test::TempDataFolder folder;
    test::LogCapture log;
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveReopen)
{
    // The explicit length keeps the embedded NUL. Built from the bare literal, the string would
    // stop at it and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        auto store = OpenStore();
        store->SetInt("int.max", std::numeric_limits<std::int32_t>::max());
        store->SetInt("int.min", std::numeric_limits<std::int32_t>::min());
        store->SetFloat("float.third", 1.0f / 3.0f);
        store->SetFloat("float.tiny", std::numeric_limits<float>::denorm_min());
        store->SetFloat("float.negzero", -0.0f);
        store->SetFloat("float.inf", -std::numeric_limits<float>::infinity());
        store->SetFloat("float.nan", std::numeric_limits<float>::quiet_NaN());
        store->SetString("string.empty", "");
        store->SetString("string.utf8", "ステージ 7 \xF0\x9F\x8E\xAE");
        store->SetString("string.nul", withNul);
        store->SetString("", "empty key");
        ASSERT_TRUE(store->Save());
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("int.max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store->GetInt("int.min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store->GetFloat("float.third"), 1.0f / 3.0f);
    EXPECT_EQ(store->GetFloat("float.tiny"), std::numeric_limits<float>::denorm_min());
    // -0.0f == 0.0f is true, so an equality check would miss a lost sign. The positive default
    // makes a missing key fail here too.
    EXPECT_TRUE(std::signbit(store->GetFloat("float.negzero", 1.0f)));
    EXPECT_EQ(store->GetFloat("float.inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so `EXPECT_EQ` could not pass.
    EXPECT_TRUE(std::isnan(store->GetFloat("float.nan")));
    // An empty string is a stored value, distinct from an absent key: `HasKey` is true and the
    // default is not returned.
    EXPECT_TRUE(store->HasKey("string.empty"));
    EXPECT_EQ(store->GetString("string.empty", "default"), "");
    EXPECT_EQ(store->GetString("string.utf8"), "ステージ 7 \xF0\x9F\x8E\xAE");
    EXPECT_EQ(store->GetString("string.nul"), withNul);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefault)
{
    auto store = OpenStore();
    store->SetInt("i", 7);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "12");
    // Nothing is converted between types: the int 7 is not read as 7.0f, and the string "12" is
    // not parsed as 12. Each default differs from the stored value, so a conversion would show.
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetInt("missing", 42), 42);
    EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");

    // A new type replaces the old one, also across a save.
    store->SetString("i", "seven");
    ASSERT_TRUE(store->Save());
    // Closes the old store first. In the assignment below, the right side runs before the old
    // pointer is released, so without this both stores would be open at once.
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetString("i"), "seven");
}

TEST_F(PreferenceStoreTest, OnlySavedWritesSurviveReopen)
{
    {
        auto store = OpenStore();
        store->SetInt("saved", 1);
        ASSERT_TRUE(store->Save());
        store->SetInt("saved", 2);
        store->SetInt("unsaved", 3);
        EXPECT_TRUE(store->HasUnsavedChanges());
        // Gone with the store, unsaved.
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("saved"), 1);
    EXPECT_FALSE(store->HasKey("unsaved"));
    EXPECT_FALSE(store->HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, DeletesAreCommittedBySave)
{
    {
        auto store = OpenStore();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        ASSERT_TRUE(store->Save());
        store->DeleteKey("a");
        EXPECT_FALSE(store->HasKey("a"));
        // Deleting an unknown key is allowed and needs no check beforehand.
        store->DeleteKey("never-there");
    }
    {
        // Not saved: the delete is gone.
        auto store = OpenStore();
        EXPECT_EQ(store->GetInt("a"), 1);
        store->DeleteKey("a");
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = OpenStore();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("b"), 2);
        // Delete-all, then a write in the same save: only the write is left.
        store->DeleteAll();
        // The delete shows in memory at once, before any save.
        EXPECT_FALSE(store->HasKey("b"));
        store->SetInt("d", 4);
        ASSERT_TRUE(store->Save());
    }
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("b"));
    // "c" was never deleted by name, so its absence shows that `DeleteAll()` itself reached the
    // file.
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("d"), 4);
}

TEST_F(PreferenceStoreTest, KeysAndValuesWithSqlSyntaxAreStoredLiterally)
{
    const std::string keys[] = {
        "'",
        "\"",
        "a'; DROP TABLE prefs; --",
        "x' OR '1'='1",
        "?1",
        ":name",
        "%_*",
        "Robert'); DELETE FROM prefs WHERE ('1'='1",
    };
    {
        auto store = OpenStore();
        // A witness row: it would be lost if the text of a key ran as SQL and emptied or dropped
        // the table.
        store->SetInt("other", 5);
        for (const std::string& key : keys) {
            store->SetString(key, key + "' --");
        }
        ASSERT_TRUE(store->Save());
        // Pasted into a statement, this key would make the condition true for each row and delete
        // them all. Just the one entry may go.
        store->DeleteKey("x' OR '1'='1");
        ASSERT_TRUE(store->Save());
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("other"), 5);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        if (key == "x' OR '1'='1") {
            EXPECT_FALSE(store->HasKey(key));
        } else {
            EXPECT_EQ(store->GetString(key), key + "' --");
        }
    }
}

TEST_F(PreferenceStoreTest, OversizedEntriesAreRefusedAndDoNotBlockSaves)
{
    auto store = OpenStore();
    store->SetString("name", "kept");
    // One byte over the limit, the smallest size that must be refused.
    const std::string huge(PreferenceStore::kMaxBytes + 1, 'x');
    store->SetString("name", huge);
    store->SetInt(huge, 1);
    // One error for the oversized value and one for the oversized key. The refused value leaves
    // the earlier "kept" in place.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_EQ(store->GetString("name"), "kept");
    EXPECT_FALSE(store->HasKey(huge));
    ASSERT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(OpenStore()->GetString("name"), "kept");
}

TEST_F(PreferenceStoreTest, SaveWithoutChangesDoesNotWrite)
{
    auto store = OpenStore();
    store->SetInt("stage", 3);
    store->SetFloat("volume", 0.5f);
    ASSERT_TRUE(store->Save());
    const fs::path wal = folder.File().string() + "-wal";
    // The store must stay open while the log is measured: SQLite normally removes the -wal file
    // when the last connection closes, and `file_size` throws if the file is missing.
    const auto walSize = fs::file_size(wal);

    // Nothing pending, and writing the values the keys already hold is no change.
    store->SetInt("stage", 3);
    store->SetFloat("volume", 0.5f);
    EXPECT_FALSE(store->HasUnsavedChanges());
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(fs::file_size(wal), walSize);

    // A real change is a commit, which grows the log.
    store->SetInt("stage", 4);
    EXPECT_TRUE(store->Save());
    EXPECT_GT(fs::file_size(wal), walSize);
}

// Values written one after the other, each with its own Save(), reach the file together.
TEST_F(PreferenceStoreTest, TransactionWritesItsSavesInOneCommit)
{
    auto store = OpenStore();
    // Opens a short-lived second store, because `store` itself would also report keys that are
    // still in memory only.
    const auto fileHolds = [&](const char* key) { return OpenStore()->HasKey(key); };
    {
        // `End()` is never called on this one, so its destructor has to do the commit when the
        // block closes.
        const PreferenceStore::Transaction outer(*store);
        store->SetInt("a", 1);
        // `ok` together with `deferred` means the save was accepted but is not in the file yet.
        const PreferenceStore::SaveResult held = store->Save();
        EXPECT_TRUE(held.ok);
        EXPECT_TRUE(held.deferred);
        {
            PreferenceStore::Transaction inner(*store);
            store->SetInt("b", 2);
            EXPECT_TRUE(store->Save().deferred);
            const PreferenceStore::SaveResult innerEnd = inner.End();
            EXPECT_TRUE(innerEnd.ok && innerEnd.deferred) << "the outer transaction still holds the saves";
            EXPECT_FALSE(inner.End().deferred) << "a second End() does nothing";
        }
        // The inner transaction has ended and is destroyed by now, yet neither key is in the file:
        // only the end of the outermost one writes.
        EXPECT_FALSE(fileHolds("a"));
        EXPECT_FALSE(fileHolds("b"));
        EXPECT_TRUE(store->HasUnsavedChanges());
    }
    EXPECT_TRUE(fileHolds("a"));
    EXPECT_TRUE(fileHolds("b"));
    EXPECT_FALSE(store->HasUnsavedChanges());

    // No Save() asked for inside: nothing is written when it ends.
    {
        PreferenceStore::Transaction quiet(*store);
        store->SetInt("c", 3);
        // Ending a transaction is not a save in itself. Without a `Save()` inside, the result is
        // `ok` and not deferred, and "c" stays pending.
        const PreferenceStore::SaveResult ended = quiet.End();
        EXPECT_TRUE(ended.ok && !ended.deferred);
    }
    EXPECT_FALSE(fileHolds("c"));
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_TRUE(store->Save());
    EXPECT_TRUE(fileHolds("c"));
}

TEST_F(PreferenceStoreTest, ChangesBeforeOpenStayPendingOverTheFile)
{
    {
        auto store = OpenStore();
        store->SetInt("kept", 1);
        store->SetInt("replaced", 1);
        ASSERT_TRUE(store->Save());
    }
    // Not `OpenStore()`, since the setters have to run before `Open()`.
    PreferenceStore store;
    store.SetInt("replaced", 2);
    store.SetInt("early", 3);
    ASSERT_EQ(store.Open(folder.Dir()), PreferenceStore::OpenOutcome::Loaded);
    EXPECT_EQ(store.GetInt("kept"), 1);
    // The file holds 1 and the pending change 2. Loading fills in "kept" but does not overwrite
    // the pending value.
    EXPECT_EQ(store.GetInt("replaced"), 2);
    EXPECT_EQ(store.GetInt("early"), 3);
    ASSERT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    auto reopened = OpenStore();
    EXPECT_EQ(reopened->GetInt("replaced"), 2);
    EXPECT_EQ(reopened->GetInt("early"), 3);
}

TEST_F(PreferenceStoreTest, OpenCreatesMissingFolders)
{
    const fs::path deep = folder.Root() / "a" / "b" / "pelorin";
    PreferenceStore store;
    ASSERT_EQ(store.Open(deep), PreferenceStore::OpenOutcome::Loaded);
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_regular_file(deep / PreferenceStore::kFileName));
    EXPECT_EQ(store.FilePath(), deep / PreferenceStore::kFileName);
}

TEST_F(PreferenceStoreTest, PauseAndQuitSave)
{
    auto store = OpenStore();
    {
        // Declared inside the block so that the engine goes before the store.
        // `StoreGoneBeforeEngineLeavesNoCallbacks` covers the opposite order.
        engine::Engine engine;
        store->Attach(engine);
        store->SetInt("paused", 1);
        engine.SetPaused(true);
        // The save has finished by the time `SetPaused` returns.
        EXPECT_FALSE(store->HasUnsavedChanges());
        // Resuming is no save.
        store->SetInt("resumed", 2);
        engine.SetPaused(false);
        EXPECT_TRUE(store->HasUnsavedChanges());
        {
            // Reads the file through another store: "resumed" is visible in the first one's memory
            // although it is not saved.
            PreferenceStore other;
            ASSERT_EQ(other.Open(folder.Dir()), PreferenceStore::OpenOutcome::Loaded);
            EXPECT_EQ(other.GetInt("paused"), 1);
            EXPECT_FALSE(other.HasKey("resumed"));
        }
        store->SetInt("quit", 3);
        engine.Shutdown();
        // Shutdown writes both pending keys, "quit" and the "resumed" left over from the resume.
        EXPECT_FALSE(store->HasUnsavedChanges());
        EXPECT_EQ(engine.Quitting().Count(), 0u);
        EXPECT_EQ(engine.PauseChanged().Count(), 0u);
    }
    store.reset();
    auto reopened = OpenStore();
    EXPECT_EQ(reopened->GetInt("paused"), 1);
    EXPECT_EQ(reopened->GetInt("resumed"), 2);
    EXPECT_EQ(reopened->GetInt("quit"), 3);
}

TEST_F(PreferenceStoreTest, StoreGoneBeforeEngineLeavesNoCallbacks)
{
    engine::Engine engine;
    {
        auto store = OpenStore();
        store->Attach(engine);
        // Attaching twice to the same engine must not register twice, hence the counts of 1 below.
        store->Attach(engine);
        EXPECT_EQ(engine.PauseChanged().Count(), 1u);
        EXPECT_EQ(engine.Quitting().Count(), 1u);
    }
    EXPECT_EQ(engine.PauseChanged().Count(), 0u);
    EXPECT_EQ(engine.Quitting().Count(), 0u);
    // Raises both events with the store destroyed. A callback left behind would run on a dead
    // object.
    engine.SetPaused(true);
    engine.Shutdown();
}

} // namespace
