/*
 * Checks how the next scene and the stage to load are chosen, against a real preference store in a
 * temporary folder. The tests write raw values straight into the store, then compare what the
 * domain objects answer and write back under them. Reading the folder through a second store tells
 * saved values from those only held in memory. The scene list parser is tested on its own, without
 * a store. The debug stage index and the drawn stage outlive a single test, so they are reset
 * where a leftover could change a later result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameSettings.h"
#include "game/flow/GameScenarioDomain.h"
#include "game/flow/GameSceneHolder.h"
#include "game/flow/LoadStageIndexProvideDomain.h"
#include "game/flow/StageProgressDomain.h"
#include "game/flow/UniquePlayerPrefs.h"
#include "tests/support/TestSupport.h"

namespace PEL::Domain {

/// Reaches the provider's private lookups.
struct LoadStageIndexProvideDomainProbe {
    static int PrevMaxStageCount(const LoadStageIndexProvideDomain& provider) { return provider.GetPrevMaxStageCount(); }
    static int Delta(const LoadStageIndexProvideDomain& provider) { return provider._playStageIndexDelta; }
};

} // namespace PEL::Domain

namespace {

using PEL::Domain::LoadStageIndexProvideDomain;
using PEL::Domain::LoadStageIndexProvideDomainProbe;

// The full key as stored, with the wrapper's prefix in front, because the tests write to the store
// directly and not through the wrapper.
constexpr const char* kCounterKey = "VantrelVYGzKj9ra9U8QM65";
// Holds one bit per position in the scene list: bit 0 for the first scene, bit 1 for the second.
// This key carries no prefix.
constexpr const char* kBitsKey = "GameScenePlayProgress";

/// A store in a fresh folder, current for the test, with the prefixed wrapper and the counter.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests run in one process do not read each
        // other's values.
        folder = test::ProcessTempDir() /
                 ("pelorin-scenario-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files left by an interrupted run would break the checks that a key is absent.
        std::filesystem::remove_all(folder);
        (void)store.Open(folder);
        // The wrapper below receives a prefix but no store, so the store has to be the current one
        // before values go through it.
        engine::PreferenceStore::SetCurrent(&store);
        prefs = std::make_shared<SDM::UniquePlayerPrefs>("Vantrel");
        progress = std::make_shared<SDM::StageProgressDomain>(prefs);
    }
    void TearDown() override
    {
        // The current store is a pointer to a member of this fixture and would dangle once the
        // fixture is destroyed.
        engine::PreferenceStore::SetCurrent(nullptr);
        // This is static and 0 means no override; a value left here would decide the stage in
        // later tests.
        Core::GameSettings::StageIndex = 0;
        std::filesystem::remove_all(folder);
    }

    /// What a fresh store reads from the file (only what was saved).
    std::unique_ptr<engine::PreferenceStore> Reopened()
    {
        auto reopened = std::make_unique<engine::PreferenceStore>();
        (void)reopened->Open(folder);
        return reopened;
    }

    GSM::GameScenarioDomain Scenario(std::vector<std::string> names)
    {
        return GSM::GameScenarioDomain(std::make_shared<GSM::GameSceneHolder>(std::move(names)), prefs);
    }

    std::filesystem::path folder;
    engine::PreferenceStore store;
    std::shared_ptr<SDM::UniquePlayerPrefs> prefs;
    std::shared_ptr<SDM::StageProgressDomain> progress;
};

using ScenarioTest = StoreTest;

TEST_F(ScenarioTest, NextSceneAlternatesByTheCounterAndClearsTheBitSet)
{
    GSM::GameScenarioDomain scenario = Scenario({"A", "B", "C"});
    // The counter's parity picks between the first two names, so "C" is not reached even at
    // counter 2.
    const char* expected[] = {"A", "B", "A", "B"};
    for (int counter = 0; counter < 4; ++counter) {
        SCOPED_TRACE(counter);
        store.SetInt(kCounterKey, counter);
        // 7 sets the bits of all three scenes, so the 0 read afterwards can only come from the
        // clearing.
        store.SetInt(kBitsKey, 7);
        EXPECT_EQ(scenario.GetNextSceneName(), expected[counter]);
        // The default of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(store.GetInt(kBitsKey, -1), 0);
    }
    EXPECT_FALSE(store.HasKey("VYGzKj9ra9U8QM65")); // read through the prefix only
    EXPECT_FALSE(Reopened()->HasKey(kBitsKey)); // no save forced
}

TEST_F(ScenarioTest, ShortListsAndNegativeCountersStayInsideTheList)
{
    struct Case {
        std::vector<std::string> names;
        int counter;
        std::string expected;
    };
    // In C++ -1 % 2 is -1, so a plain remainder would index before the list; -1 and -7 must land
    // on "B" and -2 on "A". With one name an odd counter has to stay at position 0, and an empty
    // list answers "" and logs one error.
    const Case cases[] = {
        {{"A", "B"}, -1, "B"}, {{"A", "B"}, -2, "A"}, {{"A", "B"}, -7, "B"},
        {{"Only"}, 0, "Only"}, {{"Only"}, 1, "Only"}, {{"Only"}, -1, "Only"},
        {{}, 0, ""},           {{}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.names.size()) + " names, counter " + std::to_string(c.counter));
        // A new capture per case keeps the error count from including earlier cases.
        test::LogCapture log;
        GSM::GameScenarioDomain scenario = Scenario(c.names);
        store.SetInt(kCounterKey, c.counter);
        EXPECT_EQ(scenario.GetNextSceneName(), c.expected);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.names.empty() ? 1u : 0u);
    }
}

TEST_F(ScenarioTest, FixedScenarioAnswersItsNameAndLeavesTheBitSet)
{
    GSM::GameScenarioDomain scenario = Scenario({"A", "B"});
    store.SetInt(kBitsKey, 3);
    scenario.FixScenario("Special");
    store.SetInt(kCounterKey, 1);
    // The fixed name need not be in the list, and the counter, now 1, has no say while it is set.
    EXPECT_EQ(scenario.GetNextSceneName(), "Special");
    EXPECT_EQ(store.GetInt(kBitsKey, 0), 3);
    scenario.UnFixScenario();
    EXPECT_EQ(scenario.GetNextSceneName(), "B");
    EXPECT_EQ(store.GetInt(kBitsKey, -1), 0);
}

TEST_F(ScenarioTest, EndScenarioMarksTheFirstPositionOfTheName)
{
    GSM::GameScenarioDomain scenario = Scenario({"A", "B", "C", "C"});
    store.SetInt(kBitsKey, 1);
    scenario.EndScenario("C");
    // Bit 0 was set before, and the first "C" is at position 2, so 1 + 4 = 5. Marking the second
    // "C" at position 3 would have added 8 instead.
    EXPECT_EQ(store.GetInt(kBitsKey, 0), 5);
    scenario.EndScenario("c"); // exact match only
    scenario.EndScenario("Missing");
    EXPECT_EQ(store.GetInt(kBitsKey, 0), 5);

    // With the key gone, an unmatched name that still wrote an unchanged 0 would be noticed.
    store.DeleteKey(kBitsKey);
    scenario.EndScenario("Missing");
    EXPECT_FALSE(store.HasKey(kBitsKey)); // nothing written at all
    scenario.EndScenario("B");
    // A missing bit set counts as 0, so "B" at position 1 gives 2.
    EXPECT_EQ(store.GetInt(kBitsKey, 0), 2);
}

TEST_F(ScenarioTest, ScenarioSharesTheHoldersNamesAndSetScenesReplacesThem)
{
    auto holder = std::make_shared<GSM::GameSceneHolder>(std::vector<std::string>{"A", "B"});
    GSM::GameScenarioDomain scenario(holder, prefs);
    // Compares addresses, not contents: the scenario uses the holder's list itself rather than a
    // copy.
    EXPECT_EQ(&scenario.SceneNames(), holder->SceneNames().get());
    scenario.SetScenes({"X", "Y", "Z"});
    scenario.EndScenario("Z");
    // "Z" is at position 2 of the new list, hence 4. The holder keeps its two names, so other
    // users of it do not see the replacement.
    EXPECT_EQ(store.GetInt(kBitsKey, 0), 4);
    EXPECT_EQ(holder->SceneNames()->size(), 2u);
}

TEST(GameSceneHolderTest, BadContentNamesTheFileAndTheField)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"not json", "is not valid JSON"},
        {"[]", "must be a JSON object"},
        {"{}", "\"_sceneNames\" is missing"},
        {R"({"_sceneNames": "Game"})", "must be an array"},
        {R"({"_sceneNames": ["Game"]})", "at least two scenes"},
        {R"({"_sceneNames": ["Game", 3]})", "\"_sceneNames[1]\" must be a string"},
        {R"({"_sceneNames": ["", "Game"]})", "\"_sceneNames[0]\" is an empty scene name"},
        {R"({"_sceneNames": ["A", "B"], "extra": 1})", "unknown field \"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GSM::GameSceneHolder::LoadResult result = GSM::GameSceneHolder::Parse(c.text, "holder.json");
        // A failed parse gives no holder and reports through the error text, which starts with the
        // name passed in.
        EXPECT_EQ(result.holder, nullptr);
        EXPECT_NE(result.error.find("holder.json: "), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
    const GSM::GameSceneHolder::LoadResult good = GSM::GameSceneHolder::Parse(R"({"_sceneNames": ["A", "B"]})", "x");
    ASSERT_NE(good.holder, nullptr);
    EXPECT_EQ(*good.holder->SceneNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_NE(GSM::GameSceneHolder::Load("/no/such/file.json").error.find("cannot be read"), std::string::npos);
}

TEST(GameSceneHolderTest, TheShippedContentIsValid)
{
    const GSM::GameSceneHolder::LoadResult shipped = GSM::GameSceneHolder::Load(GSM::GameSceneHolder::DefaultFile());
    EXPECT_TRUE(shipped.error.empty()) << shipped.error;
}

using StageIndexTest = StoreTest;

TEST_F(StageIndexTest, FirstRunOfAVersionOnAnEmptyStoreOnlySavesItsMarker)
{
    // The constructor does the whole migration, so there is nothing to call before the checks.
    LoadStageIndexProvideDomain provider(progress);
    EXPECT_TRUE(provider.Completed());
    EXPECT_EQ(LoadStageIndexProvideDomainProbe::PrevMaxStageCount(provider), 150); // this build's version is not in the table
    const std::string marker = std::string("decidedPlayStageIndexDelta") + PEL::Domain::ApplicationVersion();
    std::unique_ptr<engine::PreferenceStore> saved = Reopened();
    EXPECT_EQ(saved->GetInt(marker, 0), 1); // saved, not only written
    EXPECT_FALSE(saved->HasKey(LoadStageIndexProvideDomain::PlayStageIndexDeltaKey)); // the delta stays 0
    EXPECT_EQ(LoadStageIndexProvideDomainProbe::Delta(provider), 0);
}

TEST_F(StageIndexTest, PreviousMaximumIsTheCountOfTheLastListedVersionWithAMarker)
{
    struct Case {
        std::vector<std::string> markers;
        int expected;
    };
    // The order of the version table decides, not the order of writing: with "1.1.9" written
    // before "1.1.5" the answer is still 500. With no listed marker the count falls back to 150.
    const Case cases[] = {
        {{}, 150},
        {{"1.1.3"}, 200},
        {{"1.1.3", "1.1.8"}, 400},
        {{"1.1.9", "1.1.5"}, 500},
        {{"1.1.6", "2.0.0"}, 300}, // a version outside the table counts for nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Markers from the previous case would otherwise raise this case's count.
        store.DeleteAll();
        for (const std::string& version : c.markers) {
            store.SetInt("decidedPlayStageIndexDelta" + version, 1);
        }
        LoadStageIndexProvideDomain provider(progress, "test-version");
        // The constructor has just written a marker for its own version; removing it leaves only
        // the case's markers for the lookup, which reads the store again.
        store.DeleteKey("decidedPlayStageIndexDeltatest-version");
        EXPECT_EQ(LoadStageIndexProvideDomainProbe::PrevMaxStageCount(provider), c.expected);
        EXPECT_EQ(LoadStageIndexProvideDomainProbe::Delta(provider), 0); // every count is above 2
    }
}

TEST_F(StageIndexTest, MigrationRunsOncePerVersionThenOnlyTheDeltaIsRead)
{
    { LoadStageIndexProvideDomain first(progress, "1.1.4"); }
    // A delta decided earlier is read back and not recomputed while the marker is there.
    store.SetInt(LoadStageIndexProvideDomain::PlayStageIndexDeltaKey, -3);
    progress->OverwriteStageProgressForDebug(4);
    LoadStageIndexProvideDomain again(progress, "1.1.4");
    EXPECT_EQ(LoadStageIndexProvideDomainProbe::Delta(again), -3);
    EXPECT_EQ(again.GetLoadStageIndex(), 1); // playing progress 4 - 3
    EXPECT_EQ(store.GetInt(LoadStageIndexProvideDomain::PlayStageIndexDeltaKey, 0), -3);
}

TEST_F(StageIndexTest, StagesComeInOrderThenOneDrawnStageIsKeptForTheRun)
{
    // Each draw answers the next of these, and is counted.
    std::vector<int> answers = {1, 2, 1};
    int draws = 0;
    // Captures the answers and the count by reference, so both are declared before the providers
    // that call it. The remainder wraps around after the third draw.
    const auto draw = [&] { return answers[static_cast<std::size_t>(draws++) % answers.size()]; };
    LoadStageIndexProvideDomain provider(progress, "1.1.9", draw);
    // The drawn stage is shared by all providers and may be left from another test. Resetting only
    // forgets it; the draw waits for the next request that needs one, which is why the count is
    // still 0 below.
    provider.ResetRandomStageIndex();
    for (int counter = 0; counter <= 2; ++counter) {
        progress->OverwriteStageProgressForDebug(counter);
        EXPECT_EQ(provider.GetLoadStageIndex(), counter) << "served in order, not drawn";
    }
    EXPECT_EQ(draws, 0);
    // Neighbouring answers differ, so a choice that survived the reset would show. Progress 3 is
    // the first value past the ordered stages and causes the draw; progress 250 and the second
    // provider must then reuse it.
    for (const int expected : {1, 2, 1}) {
        SCOPED_TRACE(expected);
        provider.ResetRandomStageIndex();
        progress->OverwriteStageProgressForDebug(3);
        EXPECT_EQ(provider.GetLoadStageIndex(), expected);
        progress->OverwriteStageProgressForDebug(250);
        EXPECT_EQ(provider.GetLoadStageIndex(), expected);
        // The choice belongs to the class: another provider serves the same stage without drawing.
        LoadStageIndexProvideDomain other(progress, "1.1.9", draw);
        EXPECT_EQ(other.GetLoadStageIndex(), expected);
    }
    // Three rounds with three requests each make nine requests but only three draws.
    EXPECT_EQ(draws, 3) << "one draw per reset";
}

TEST_F(StageIndexTest, TheDefaultDrawGivesBothStages)
{
    LoadStageIndexProvideDomain provider(progress, "1.1.9");
    progress->OverwriteStageProgressForDebug(3);
    std::set<int> drawn;
    for (int round = 0; round < 40; ++round) {
        // Without a reset in each round the first draw would be kept and the set would hold a
        // single stage.
        provider.ResetRandomStageIndex();
        drawn.insert(provider.GetLoadStageIndex());
    }
    // The chance that one side is missing after 40 fair draws is 2 in 2^40.
    EXPECT_EQ(drawn, (std::set<int>{1, 2})); // 40 draws of a fair coin: both sides come up
    // Leaves no drawn stage behind for the tests that follow.
    provider.ResetRandomStageIndex();
}

TEST_F(StageIndexTest, DebugStageIndexOverridesTheProgress)
{
    LoadStageIndexProvideDomain provider(progress, "1.1.9");
    progress->OverwriteStageProgressForDebug(1);
    Core::GameSettings::StageIndex = 7;
    // Tried once with progress 1, which is served in order, and once with 100, which would be
    // drawn: the override comes before both.
    EXPECT_EQ(provider.GetLoadStageIndex(), 7);
    progress->OverwriteStageProgressForDebug(100);
    EXPECT_EQ(provider.GetLoadStageIndex(), 7);
    // Since 0 switches the override off, the 0 expected below comes from the progress.
    Core::GameSettings::StageIndex = 0;
    progress->OverwriteStageProgressForDebug(0);
    EXPECT_EQ(provider.GetLoadStageIndex(), 0);
}

} // namespace
