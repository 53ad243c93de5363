#include <gtest/gtest.h>

#include "engine/platform/FacebookSdk.h"
#include "engine/platform/GameAnalyticsSdk.h"
#include "engine/platform/TenjinSdk.h"
#include "engine/scene/SceneManager.h"
#include "game/boot/BootScene.h"
#include "game/boot/BootSettings.h"
#include "game/boot/LauncherBase.h"
#include "game/boot/UrlParameterHandler.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

using boottest::Launch;
using boottest::Prefs;
using Answer = tools::RegionEndpoint::Answer;

/// The boot scene of the game with a stand-in "Game" scene, against a local endpoint.
class BootSceneTest : public ::testing::Test {
protected:
    // The settings and the scene registrations come before the load, because the launcher can run
    // within LoadSceneNow itself: with a stored answer it is already initialized before the first
    // Step. The endpoint's own CA file goes into the developer info so that its certificate is
    // accepted. With `registerGame` false the hand-over has no scene to go to.
    void Boot(Launch& launch, const test::LocalEndpoint& endpoint, bool registerGame = true)
    {
        Boot::BootSettings::SetCurrent(QV::PTT::PrivacyTrackingDeveloperInfo(
            "Vantrel", endpoint.Domain(), "https://example.com/privacy", "https://example.com/terms",
            endpoint.CaFile()));
        Boot::RegisterBootScene(launch.context.Scenes());
        if (registerGame) {
            launch.context.Scenes().Register("Game", [](engine::Scene& scene) { scene.CreateObject("GameRoot"); });
        }
        launch.context.Scenes().LoadSceneNow(Boot::BootSceneName);
    }
    // No active scene counts as not being in the game, so this can be polled at any point of the
    // boot.
    static bool InGame(Launch& launch)
    {
        const engine::Scene* active = launch.context.Scenes().ActiveScene();
        return active && active->Name() == "Game";
    }

    // Both members outlive each Launch, which is a local of a test body, so lines and preferences
    // from one launch are still there for the next.
    test::LogCapture log;
    engine::PreferenceStore store;
};

TEST_F(BootSceneTest, TheBootAlwaysReachesGame)
{
    struct Case {
        const char* name;
        Answer answer;
        const char* click; // nullptr: no dialog expected
        const char* launchUrl;
    };
    // Only the two dialog rows press a button. The last row's endpoint has a message too, but the
    // launch URL settles the answer first, so no dialog is expected.
    const Case cases[] = {
        {"region needs no dialog", Answer{.message = ""}, nullptr, ""},
        {"request fails", Answer{.status = 503}, nullptr, ""},
        {"bad answer", Answer{.body = "not json"}, nullptr, ""},
        {"dialog agreed", Answer{.message = "Agree?"}, "ConsentDialog/Window/Agree", ""},
        {"dialog refused", Answer{.message = "Agree?"}, "ConsentDialog/Window/Disagree", ""},
        {"launch URL answered", Answer{.message = "Agree?"}, nullptr, "optout=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer stored by an earlier row would skip the request and the dialog of this one.
        store.DeleteAll();
        test::LocalEndpoint endpoint(c.answer);
        Launch launch(store, c.launchUrl);
        Boot(launch, endpoint);
        bool clicked = false;
        // The dialog appears some frames after the load, so each check looks for it. `clicked`
        // takes the result of the click, so a press that did not land is tried again at the next
        // check, and one that landed is not repeated.
        ASSERT_TRUE(test::StepUntil(launch.context, [&] {
            if (c.click && !clicked && launch.context.Scenes().FindObject("ConsentDialog")) {
                clicked = launch.ui->Click(c.click);
            }
            return InGame(launch);
        }));
        EXPECT_EQ(clicked, c.click != nullptr);
        // The boot scene went, the dialog with it; the launch-URL object stays.
        EXPECT_EQ(launch.context.Scenes().GetScene(Boot::BootSceneName), nullptr);
        EXPECT_EQ(launch.context.Scenes().FindObject("ConsentDialog"), nullptr);
        EXPECT_NE(launch.context.Scenes().FindFirst<QV::PTT::UrlParameterHandler>(), nullptr);
        // A launch URL with an answer costs no request. The other rows make exactly one, also when
        // it fails with 503, so a failed request is not repeated within the launch.
        EXPECT_EQ(endpoint.endpoint.RequestCount(), std::string(c.launchUrl).empty() ? 1 : 0);
    }
}

TEST_F(BootSceneTest, TheThreeServicesStartInOrderWithTheAnswer)
{
    test::LocalEndpoint endpoint(Answer{.message = "Agree?"});
    Launch launch(store);
    Boot(launch, endpoint);
    // This may press Disagree at several checks while the dialog is still there; repeated presses
    // of the same button leave the same answer.
    ASSERT_TRUE(test::StepUntil(launch.context, [&] {
        if (launch.context.Scenes().FindObject("ConsentDialog")) {
            launch.ui->Click("ConsentDialog/Window/Disagree");
        }
        return InGame(launch);
    }));
    // GameAnalytics and Tenjin switch before they start; Facebook when its SDK reports back, which
    // may be after "Game" has loaded.
    launch.context.Step();
    std::vector<std::string> order;
    for (const auto& [level, line] : log.Lines()) {
        // Finding the text at position 0 makes this a prefix test, so other log lines drop out and
        // the order of the rest is kept.
        if (line.rfind("#QVL :", 0) == 0) {
            order.push_back(line);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"#QVL : GameAnalyticsOptOut", "#QVL : TenjinOptOut",
                                               "#QVL : FacebookOptOut"}));
    // Opting out switches off event submission but still starts the SDK, so both conditions have
    // to hold together.
    EXPECT_FALSE(engine::GameAnalyticsSdk::EventSubmissionEnabled());
    EXPECT_TRUE(engine::GameAnalyticsSdk::IsInitialized());
    EXPECT_EQ(engine::FacebookSdk::ActivationCount(), 1);
    EXPECT_FALSE(engine::FacebookSdk::AutoLogAppEventsEnabled());
    ASSERT_EQ(engine::TenjinSdk::InstanceCount(), 1u);
    const auto& tenjin = engine::TenjinSdk::GetInstance("");
    // "opt out" has to stand before "connect": the choice must be made when the connection starts.
    EXPECT_EQ(tenjin.Calls().Calls(),
              (std::vector<std::string>{"instance made", "opt out", "app store type Google Play (1)", "connect",
                                        "subscribed to AppLovin ad impressions"}));
    // The fallback of -1 differs from both stored values, so a missing key fails here instead of
    // passing as a refusal.
    EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 0);
}

TEST_F(BootSceneTest, AStoredAnswerBootsWithinTheFirstFrameHook)
{
    // The flag alone is enough. No approval value is stored, and still no request is made.
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    test::LocalEndpoint endpoint(Answer{.message = "Agree?"});
    Launch launch(store);
    Boot(launch, endpoint);
    // Nothing had to wait: the load of "Game" is already requested; it happens at a frame's end.
    EXPECT_TRUE(launch.context.Scenes().FindFirst<QV::QVL::LauncherBase>()->IsInitialized());
    launch.context.Step();
    EXPECT_TRUE(InGame(launch));
    EXPECT_EQ(endpoint.endpoint.RequestCount(), 0);
}

TEST_F(BootSceneTest, WithoutAGameSceneTheBootStaysAndSaysSo)
{
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    test::LocalEndpoint endpoint(Answer{});
    Launch launch(store);
    Boot(launch, endpoint, false);
    // The scene load happens at a frame's end, so several frames pass before the test concludes
    // that the boot scene has stayed.
    launch.context.Step(3);
    EXPECT_EQ(launch.context.Scenes().ActiveScene()->Name(), Boot::BootSceneName);
    EXPECT_TRUE(log.Contains("the scene \"Game\" is not registered"));
}

TEST_F(BootSceneTest, AFailingLaunchUrlBridgeIsLoggedAndTheBootGoesOn)
{
    test::LocalEndpoint endpoint(Answer{.message = ""});
    Launch launch(store, "optout=1");
    // The Launch constructor registers the plug-in, so it has to be removed after that and before
    // Boot reads the URL.
    engine::PluginBridge::Unregister(QV::PTT::AndroidUrlParameterHandler::PluginClassName);
    Boot(launch, endpoint);
    ASSERT_TRUE(test::StepUntil(launch.context, [&] { return InGame(launch); }));
    EXPECT_TRUE(log.Contains("the launch URL could not be read"));
    EXPECT_EQ(engine::PluginBridge::OpenHandleCount(), 0);
    // The unread "optout=1" counts as no answer, so the flow falls back to asking the region once.
    EXPECT_EQ(endpoint.endpoint.RequestCount(), 1);
}

TEST_F(BootSceneTest, ALauncherWithoutOverridesRunsEmptyAndStays)
{
    Launch launch(store);
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    engine::Scene& scene = launch.context.CreateScene("Boot");
    // Overrides nothing except the creation hook, so Initialize runs with the base class's own
    // steps: it completes, starts no service and loads no scene.
    class PlainLauncher : public QV::QVL::LauncherBase {
    public:
        void OnCreate() override { Initialize(); }
    };
    auto& launcher = scene.CreateObject("Launcher").AddComponent<PlainLauncher>();
    launch.context.Step(2);
    EXPECT_TRUE(launcher.IsInitialized());
    EXPECT_EQ(launch.context.Scenes().ActiveScene()->Name(), "Boot");
    EXPECT_EQ(engine::FacebookSdk::InitCount(), 0);
}

} // namespace
