#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "game/core/CoreComponentsInstaller.h"
#include "game/core/GameDataManager.h"
#include "game/flow/GameScenarioDomain.h"
#include "game/flow/LoadStageIndexProvideDomain.h"
#include "game/flow/StageProgressDomain.h"
#include "game/flow/StoredKeys.h"
#include "game/flow/UniquePlayerPrefs.h"
#include "game/flow/WardrobeDomain.h"
#include "tests/game/flow/StoreOnDisk.h"
#include "tests/support/TestSupport.h"

namespace {

namespace Keys = SDM::StoredKeys;
using Files = std::map<std::string, std::string>;
using flowtest::StoreOnDisk;

/// The stored-value objects of one run, as the project container makes them.
struct StoredObjects {
    std::shared_ptr<SDM::UniquePlayerPrefs> prefs =
        std::make_shared<SDM::UniquePlayerPrefs>(std::string(Keys::PlayerPrefsPrefix));
    SDM::StageProgressDomain progress{prefs};
    Core::Domain::WardrobeDomain wardrobe;
};

using StoredValuesTest = StoreOnDisk;

TEST_F(StoredValuesTest, CounterIsStoredUnderThePrefixAndSavedByIncrement)
{
    ASSERT_EQ(opened, engine::PreferenceStore::OpenOutcome::Loaded);
    StoredObjects run;
    EXPECT_EQ(run.progress.GetProgress(), 0);
    run.progress.IncrementStageProgress();
    EXPECT_EQ(run.progress.GetProgress(), 1);
    EXPECT_EQ(OnDisk(), (Files{{"VantrelVYGzKj9ra9U8QM65", "1"}}));
    EXPECT_FALSE(store->HasKey("VYGzKj9ra9U8QM65")) << "the bare key is never written by the counter";

    run.progress.OverwriteStageProgressForDebug(7);
    EXPECT_EQ(OnDisk(), (Files{{"VantrelVYGzKj9ra9U8QM65", "7"}}));
    run.progress.OverwriteStageProgressForDebug(-3);
    EXPECT_EQ(run.progress.GetProgress(), -3) << "any int is accepted";

    run.progress.ResetStageProgress();
    EXPECT_EQ(run.progress.GetProgress(), 0);
    // The reset forces no save: the file still holds the counter until the next save.
    EXPECT_EQ(OnDisk(), (Files{{"VantrelVYGzKj9ra9U8QM65", "-3"}}));
    run.prefs->Save();
    EXPECT_TRUE(OnDisk().empty());
}

TEST_F(StoredValuesTest, CounterStopsAtTheIntLimit)
{
    StoredObjects run;
    run.progress.OverwriteStageProgressForDebug(std::numeric_limits<int>::max());
    run.progress.IncrementStageProgress();
    EXPECT_EQ(run.progress.GetProgress(), std::numeric_limits<int>::max());
}

TEST_F(StoredValuesTest, PrefixedWritesDoNotSaveAndDeleteAllRemovesBareKeysToo)
{
    StoredObjects run;
    store->SetInt(Keys::StageNo, 4);
    store->SetInt(Keys::ConsentDialogShown, 1);
    store->SetInt(Keys::TrackingApproved, 0);
    ASSERT_TRUE(store->Save());
    run.prefs->SetInt("a", 1);
    run.prefs->SetFloat("b", 2.5f);
    run.prefs->SetString("c", "x");
    EXPECT_TRUE(run.prefs->HasKey("a"));
    EXPECT_TRUE(store->HasKey("Vantrela"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(run.prefs->GetFloat("b", 0.0f), 2.5f);
    EXPECT_EQ(run.prefs->GetString("c", ""), "x");
    EXPECT_EQ(OnDisk(), (Files{{"57a7125d7d5249b5aa7c1d724b02eaeb", "0"},
                               {"679881c151864ffaa8fd30e091aeebdb", "1"},
                               {"StageNo", "4"}}));

    run.prefs->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("Vantrela"));
    run.prefs->DeleteAll();
    run.prefs->Save();
    EXPECT_TRUE(OnDisk().empty());
}

/// A key as one of the game's classes names it, beside the text players' stores already hold
/// under it.
struct StoredKey {
    const char* owner;
    std::string used;
    const char* onDisk;
};

// Every class reads and writes its stored value under the text players' stores already hold,
// with the default the game gives for a missing key.
TEST_F(StoredValuesTest, EveryClassUsesTheStoredKeyTexts)
{
    using Consent = QV::PTT::PrivacyTrackingConsentPrefs;
    using Installer = PEL::Installer::CoreComponentsInstaller;
    const std::string prefix = Installer::PlayerPrefsUniqueKey;
    // The marker key is built, not declared: take the one the stage-order migration writes.
    PEL::Domain::LoadStageIndexProvideDomain migration(nullptr, "1.4.0");
    const Files written = OnDisk();
    ASSERT_EQ(written.size(), 1u);
    const std::string marker = written.begin()->first;
    const std::vector<StoredKey> table = {
        {"GameDataManager", std::string(PEL::Presenter::GameDataManager::kStageNoKey), "StageNo"},
        {"StageProgressDomain", prefix + SDM::StageProgressDomain::StageProgressSaveDataKey,
         "VantrelVYGzKj9ra9U8QM65"},
        {"GameScenarioDomain counter", prefix + GSM::GameScenarioDomain::StageProgressSaveDataKey,
         "VantrelVYGzKj9ra9U8QM65"},
        {"GameScenarioDomain bits", GSM::GameScenarioDomain::PlayProgressSaveDataKey, "GameScenePlayProgress"},
        {"LoadStageIndexProvideDomain delta", PEL::Domain::LoadStageIndexProvideDomain::PlayStageIndexDeltaKey,
         "vT1BCWzMG40a51cq"},
        {"LoadStageIndexProvideDomain marker", marker, "decidedPlayStageIndexDelta1.4.0"},
        {"WardrobeDomain", Core::Domain::WardrobeDomain::SelectedHaptickPrefsKey, "SelectedAnimal"},
        {"PrivacyTrackingConsentPrefs approval", Consent::TrackingApprovedPlayerPrefsKey,
         "57a7125d7d5249b5aa7c1d724b02eaeb"},
        {"PrivacyTrackingConsentPrefs shown", Consent::ConsentDialogShownPlayerPrefsKey,
         "679881c151864ffaa8fd30e091aeebdb"},
    };
    for (const StoredKey& key : table) {
        EXPECT_EQ(key.used, key.onDisk) << key.owner;
    }
    // What the classes read when nothing is stored.
    EXPECT_EQ(PEL::Presenter::GameDataManager().GetStageNo(), 1);
    EXPECT_EQ(StoredObjects().progress.GetProgress(), 0);
    EXPECT_TRUE(Consent::TrackingApproved());
    EXPECT_FALSE(Consent::ConsentDialogShown());
}

// After a data clear every stored key reads as its default, whether it is kept with the game's
// prefix or bare.
TEST_F(StoredValuesTest, AfterADataClearEveryKeyReadsAsItsDefault)
{
    struct Key {
        std::string stored;
        int written;
        int fallback;
    };
    const std::vector<Key> table = {
        {"StageNo", 12, 1},
        {"VantrelVYGzKj9ra9U8QM65", 40, 0},
        {"GameScenePlayProgress", 5, 0},
        {"vT1BCWzMG40a51cq", 3, 0},
        {"decidedPlayStageIndexDelta1.4.0", 1, 0},
        {"SelectedAnimal", 2, 0},
        {"57a7125d7d5249b5aa7c1d724b02eaeb", 0, 1},
        {"679881c151864ffaa8fd30e091aeebdb", 1, 0},
    };
    for (const Key& key : table) {
        store->SetInt(key.stored, key.written);
    }
    ASSERT_TRUE(store->Save());
    ASSERT_EQ(OnDisk().size(), table.size());

    StoredObjects run;
    EXPECT_EQ(run.progress.GetProgress(), 40);
    run.prefs->DeleteAll();
    run.prefs->Save();
    EXPECT_TRUE(OnDisk().empty());
    NewRun();
    for (const Key& key : table) {
        EXPECT_EQ(store->GetInt(key.stored, key.fallback), key.fallback) << key.stored;
        EXPECT_FALSE(store->HasKey(key.stored)) << key.stored;
    }
    EXPECT_EQ(run.progress.GetProgress(), 0);
}

// What a run saved is there for the next run, through a new store on the same file; what it did
// not save is gone.
TEST_F(StoredValuesTest, SavedValuesSurviveIntoTheNextRun)
{
    {
        StoredObjects run;
        run.progress.IncrementStageProgress();
        run.progress.IncrementStageProgress();
        run.prefs->SetFloat("volume", 0.25f);
        run.prefs->SetString("name", "Łucja \"O'Brien\"; DROP TABLE prefs;--");
        run.prefs->SetString("empty", "");
        run.prefs->SetInt("lowest", std::numeric_limits<int>::min());
        run.wardrobe.SelectedPower(Core::Domain::HaptickPower::High);
        run.prefs->SetInt("unsaved", 9);
        store->SetInt(Keys::StageNo, 3);
    }
    EXPECT_EQ(NewRun(), engine::PreferenceStore::OpenOutcome::Loaded);
    StoredObjects run;
    EXPECT_EQ(run.progress.GetProgress(), 2);
    EXPECT_EQ(run.prefs->GetFloat("volume", 1.0f), 0.25f);
    EXPECT_EQ(run.prefs->GetString("name", ""), "Łucja \"O'Brien\"; DROP TABLE prefs;--");
    EXPECT_TRUE(run.prefs->HasKey("empty"));
    EXPECT_EQ(run.prefs->GetString("empty", "default"), "");
    EXPECT_EQ(run.prefs->GetInt("lowest", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt(Keys::SelectedAnimal, -1), 2);
    // The wardrobe's save also took along what was pending at the time; the later writes are lost.
    EXPECT_FALSE(run.prefs->HasKey("unsaved"));
    EXPECT_EQ(store->GetInt(Keys::StageNo, Keys::StageNoDefault), 1);
    EXPECT_EQ(run.wardrobe.HaptickPower(), Core::Domain::HaptickPower::Low) << "the choice is not read back";
}

// A store file that cannot be read: the game starts from the defaults, says so once, keeps the
// damaged file aside untouched, and the next save makes a good file again.
TEST_F(StoredValuesTest, BrokenStoreFileGivesDefaultsAndTheNextSaveWorks)
{
    {
        StoredObjects run;
        run.progress.OverwriteStageProgressForDebug(6);
        store->SetInt(Keys::StageNo, 5);
        store->SetInt(Keys::ConsentDialogShown, 1);
        ASSERT_TRUE(store->Save());
    }
    store.reset();
    engine::PreferenceStore::SetCurrent(nullptr);
    const std::string damaged(4096, '\x5a');
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out << damaged;
    }
    const std::filesystem::path aside = File().string() + ".corrupt";

    test::LogCapture log;
    ASSERT_EQ(NewRun(), engine::PreferenceStore::OpenOutcome::StartedFromDefaults);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(File().string() + " could not be read"));
    EXPECT_TRUE(log.Contains(aside.string()));
    EXPECT_TRUE(log.Contains("starts from default settings"));
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(flowtest::ReadBytes(aside), damaged) << "the damaged file is kept as it was";

    StoredObjects run;
    EXPECT_EQ(run.progress.GetProgress(), Keys::StageProgressDefault);
    EXPECT_EQ(store->GetInt(Keys::StageNo, Keys::StageNoDefault), 1);
    EXPECT_EQ(store->GetInt(Keys::ConsentDialogShown, Keys::ConsentDialogShownDefault), 0);

    run.progress.IncrementStageProgress();
    run.wardrobe.SelectedPower(Core::Domain::HaptickPower::Medium);
    EXPECT_EQ(OnDisk(), (Files{{"SelectedAnimal", "1"}, {"VantrelVYGzKj9ra9U8QM65", "1"}}));
    EXPECT_EQ(NewRun(), engine::PreferenceStore::OpenOutcome::Loaded);
    EXPECT_EQ(run.progress.GetProgress(), 1);
    EXPECT_EQ(flowtest::ReadBytes(aside), damaged);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 1u);
}

} // namespace
