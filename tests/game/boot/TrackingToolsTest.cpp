/*
 * Checks how the three tracking tools pass the player's choice to their SDKs, and how the settings
 * screen shows and changes that choice. The tool tests call Init or OptIn directly and read the
 * result back from the SDK classes and the log. The screen tests build the settings scene, click
 * through the UI and compare the visible objects with the preference store. In every test Launch
 * is constructed before any tool or screen is used, and frames pass only when a test steps them.
 */
#include <gtest/gtest.h>

#include "engine/platform/FacebookSdk.h"
#include "engine/platform/GameAnalyticsSdk.h"
#include "engine/platform/TenjinSdk.h"
#include "game/boot/ApproveTrackingButton.h"
#include "game/boot/AttStatusCheckerExample.h"
#include "game/boot/FacebookPrivacyTrackingTool.h"
#include "game/boot/GameAnalyticsPrivacyTrackingTool.h"
#include "game/boot/SettingsScreen.h"
#include "game/boot/TenjinPrivacyTrackingTool.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

using boottest::Launch;
using boottest::Prefs;

class TrackingToolsTest : public ::testing::Test {
protected:
    test::LogCapture log;
    engine::PreferenceStore store;
};

TEST_F(TrackingToolsTest, InitWithOptOutSwitchesEveryServiceBeforeItStarts)
{
    Launch launch(store);
    QV::PTT::FacebookPrivacyTrackingTool facebook;
    QV::PTT::GameAnalyticsPrivacyTrackingTool analytics;
    QV::PTT::TenjinPrivacyTrackingTool tenjin;
    EXPECT_TRUE(facebook.Init(false).IsSucceeded()); // at once, without waiting for the SDK
    EXPECT_TRUE(analytics.Init(false).IsSucceeded());
    EXPECT_TRUE(tenjin.Init(false).IsSucceeded());

    // The whole list is compared, so order counts: submission has to be disabled before the SDK
    // initialises, and an extra call would fail as well.
    EXPECT_EQ(engine::GameAnalyticsSdk::Calls().Calls(),
              (std::vector<std::string>{"event submission disabled", "initialized without game keys"}));
    // Fetched with the tool's own key, so the checks look at the instance the tool configured.
    const auto& tenjinSdk = engine::TenjinSdk::GetInstance(QV::PTT::TenjinPrivacyTrackingTool::ApiKey());
    EXPECT_EQ(tenjinSdk.OptedIn(), false);
    EXPECT_EQ(tenjinSdk.GetAppStoreType(), engine::TenjinSdk::AppStoreType::GooglePlay);
    EXPECT_EQ(tenjinSdk.ConnectCount(), 1);
    EXPECT_TRUE(tenjinSdk.AppLovinImpressionsSubscribed());

    // Facebook switches when its initialisation completes, a frame later.
    EXPECT_FALSE(engine::FacebookSdk::IsInitialized());
    EXPECT_EQ(engine::FacebookSdk::ActivationCount(), 0);
    launch.context.Step();
    EXPECT_TRUE(engine::FacebookSdk::IsInitialized());
    EXPECT_FALSE(engine::FacebookSdk::AutoLogAppEventsEnabled());
    // Opting out is sent as the single option LDU; opting in sends an empty list, as the next test
    // shows.
    EXPECT_EQ(engine::AudienceNetworkSdk::DataProcessingOptions(),
              (engine::AudienceNetworkSdk::Options{{"LDU"}, 0, 0}));
    EXPECT_EQ(engine::FacebookSdk::ActivationCount(), 1);
    for (const char* line : {"#QVL : FacebookOptOut", "#QVL : GameAnalyticsOptOut", "#QVL : TenjinOptOut"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
}

TEST_F(TrackingToolsTest, FacebookAlreadyInitialisedSwitchesAtOnce)
{
    Launch launch(store);
    QV::PTT::FacebookPrivacyTrackingTool facebook;
    (void)facebook.Init(false);
    launch.context.Step();
    ASSERT_TRUE(engine::FacebookSdk::IsInitialized());
    (void)facebook.Init(true);
    // The second Init finds the SDK running and does not initialise it again, but still applies
    // the new choice and activates once more, hence one initialisation and two activations. No
    // frame is stepped in between, so the switch happens inside the call.
    EXPECT_EQ(engine::FacebookSdk::InitCount(), 1);
    EXPECT_TRUE(engine::FacebookSdk::AutoLogAppEventsEnabled());
    EXPECT_EQ(engine::AudienceNetworkSdk::DataProcessingOptions(), (engine::AudienceNetworkSdk::Options{{}, 0, 0}));
    EXPECT_EQ(engine::FacebookSdk::ActivationCount(), 2);
    EXPECT_TRUE(log.Contains("#QVL : FacebookOptIn"));
}

TEST_F(TrackingToolsTest, OptInLinesAreTheServicesOwn)
{
    Launch launch(store);
    // Both tools are temporaries that never had Init called: OptIn has to work on its own.
    QV::PTT::GameAnalyticsPrivacyTrackingTool().OptIn();
    QV::PTT::TenjinPrivacyTrackingTool().OptIn();
    EXPECT_TRUE(log.Contains("#QVL : GameAnalyticeOptIn"));
    EXPECT_TRUE(log.Contains("#QVL : TenjinOptIn"));
    EXPECT_TRUE(engine::GameAnalyticsSdk::EventSubmissionEnabled());
}

/// The settings screen in a scene of its own, opened.
struct SettingsFixture {
    // A frame passes after building the screen, before the click, and another after it, so tests
    // start with the panel open. The click uses EXPECT because googletest's ASSERT macros return
    // from the function, which a constructor does not allow.
    explicit SettingsFixture(Launch& launch) : launch(launch)
    {
        engine::Scene& scene = launch.context.CreateScene("Game");
        Boot::BuildSettingsScreen(scene);
        launch.context.Step();
        EXPECT_TRUE(launch.ui->Click("SettingsCanvas/SettingsButton"));
        launch.context.Step();
    }
    engine::GameObject* Find(const char* path) { return launch.context.Scenes().FindObject(path); }
    bool Shown(const char* path)
    {
        // Looked up afresh on each call, so no pointer is kept between frames. A path that finds
        // nothing counts as not shown.
        engine::GameObject* object = Find(path);
        return object && object->ActiveInHierarchy();
    }
    // Held by reference, so the Launch must be declared before the fixture and outlive it.
    Launch& launch;
};

TEST_F(TrackingToolsTest, TheToggleIsHiddenUntilAnAnswerExistsThenFollowsIt)
{
    Launch launch(store);
    SettingsFixture settings(launch);
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel"));
    EXPECT_FALSE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle"));
    // The panel is not empty: a line says why there is no switch.
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingNote"));

    // An answer arrives meanwhile (a launch URL on resume): the next pause or resume shows it.
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    launch.context.engine.SetPaused(true);
    launch.context.Step();
    EXPECT_FALSE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingNote"));
    // Only the dialog value has been stored, no approval, and the switch shows On: a missing
    // approval reads as yes.
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/On"));
    EXPECT_FALSE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/Off"));
    store.SetInt(Prefs::TrackingApprovedPlayerPrefsKey, 0);
    // No frame is stepped after this, so the resume itself has to refresh the switch.
    launch.context.engine.SetPaused(false);
    EXPECT_FALSE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/On"));
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/Off"));
}

TEST_F(TrackingToolsTest, AToggleClickFlipsTheStoredAnswerAndEveryServiceTogether)
{
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    Launch launch(store);
    // Nothing hands this controller to the screen, yet the click below reaches it. The next test
    // creates none and gets the null message instead.
    auto consent = QV::QVL::PrivacyTrackingConsent::Create(
        {std::make_shared<QV::PTT::FacebookPrivacyTrackingTool>(),
         std::make_shared<QV::PTT::GameAnalyticsPrivacyTrackingTool>(),
         std::make_shared<QV::PTT::TenjinPrivacyTrackingTool>()},
        {}, {});
    SettingsFixture settings(launch);
    ASSERT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/On"));

    ASSERT_TRUE(launch.ui->Click("SettingsCanvas/SettingsPanel/TrackingToggle"));
    // The fallback of -1 tells a stored refusal, 0, from a click that stored nothing.
    EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 0);
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/Off"));
    EXPECT_FALSE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/On"));
    std::vector<std::string> order;
    for (const auto& [level, line] : log.Lines()) {
        // rfind with position 0 matches only at the start of the line, so this keeps lines that
        // begin with the prefix. They are collected before the second click, which adds opt-in
        // lines of its own.
        if (line.rfind("#QVL :", 0) == 0) {
            order.push_back(line);
        }
    }
    // The services switch in the order the tools were given to Create, each exactly once.
    EXPECT_EQ(order, (std::vector<std::string>{"#QVL : FacebookOptOut", "#QVL : GameAnalyticsOptOut",
                                               "#QVL : TenjinOptOut"}));
    EXPECT_FALSE(engine::GameAnalyticsSdk::EventSubmissionEnabled());

    ASSERT_TRUE(launch.ui->Click("SettingsCanvas/SettingsPanel/TrackingToggle"));
    EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 1);
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/On"));
    EXPECT_TRUE(engine::GameAnalyticsSdk::EventSubmissionEnabled());
    EXPECT_TRUE(log.Contains("#QVL : FacebookOptIn"));
}

TEST_F(TrackingToolsTest, AToggleClickWithoutAControllerChangesNothing)
{
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    Launch launch(store);
    SettingsFixture settings(launch);
    ASSERT_TRUE(launch.ui->Click("SettingsCanvas/SettingsPanel/TrackingToggle"));
    EXPECT_TRUE(log.Contains("PrivacyTrackingConsent is null"));
    // The key was absent before the click and must stay absent. The switch therefore remains On
    // through the default, not through a stored value.
    EXPECT_FALSE(store.HasKey(Prefs::TrackingApprovedPlayerPrefsKey));
    EXPECT_TRUE(settings.Shown("SettingsCanvas/SettingsPanel/TrackingToggle/On"));
}

TEST_F(TrackingToolsTest, TheAttExampleSaysTrackingIsNotAuthorised)
{
    Launch launch(store);
    launch.context.CreateScene("Example").CreateObject("Example").AddComponent<QV::ATT::Example::AttStatusCheckerExample>();
    // One frame is enough for the component to write its line; nothing else has to call it.
    launch.context.Step();
    EXPECT_TRUE(log.Contains("#QVL ATT許諾してないよ"));
}

} // namespace
