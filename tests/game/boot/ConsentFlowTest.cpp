/*
 * Runs the whole consent flow against a local region endpoint and checks what it shows, stores,
 * logs and tells the tracking tools. RunFlowAt is the common path: it creates the controller with
 * two recording tools, starts Initialize, steps frames until the task ends, presses a button if a
 * dialog appears, and returns the outcome as a FlowRun. The preference store lives in the fixture
 * and carries answers from one Launch to the next, which is how the tests see whether a later
 * launch asks again. Tests that stop halfway or look at the controller itself create the consent
 * object directly.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/scene/SceneManager.h"
#include "engine/tasks/Tasks.h"
#include "game/boot/DefaultDialog.h"
#include "game/boot/DefaultDialogTemplate.h"
#include "game/boot/PrivacyTrackingConsent.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

using boottest::Launch;
using boottest::Prefs;
using QV::QVL::PrivacyTrackingConsent;
using Answer = tools::RegionEndpoint::Answer;

/// A tracking tool that records what it is told, into a list shared by the tools of a test.
class RecordingTool : public QV::PTT::IPrivacyTrackingTool {
public:
    RecordingTool(std::string name, std::shared_ptr<std::vector<std::string>> calls)
        : _name(std::move(name)), _calls(std::move(calls))
    {
    }
    // A coroutine with nothing to await: it records the answer and ends, so the flow is not held
    // up by the tools.
    engine::Task<void> Init(bool isOptIn) override
    {
        _calls->push_back(_name + ".Init(" + (isOptIn ? "true" : "false") + ")");
        co_return;
    }
    // Written without an argument, unlike Init, so a list of calls shows whether a tool was
    // started with the answer or switched later.
    void OptIn() override { _calls->push_back(_name + ".OptIn"); }
    void OptOut() override { _calls->push_back(_name + ".OptOut"); }

private:
    std::string _name;
    std::shared_ptr<std::vector<std::string>> _calls;
};

// What the run does when a dialog appears. None leaves it unanswered, so it suits only runs where
// no dialog is expected or the flow need not end.
enum class Player { None, Agree, Disagree };

/// One run of the consent flow in a launch, against `endpoint`.
struct FlowRun {
    std::vector<std::string> calls;
    // Set at the first sight of the dialog and kept, although the dialog itself is gone once the
    // flow has ended.
    bool dialogShown = false;
    // True only if the task ended before the stepping gave up and also ended without an error.
    bool completed = false;
    double seconds = 0.0;
};

/// One run of the consent flow in a launch, against the region endpoint at `domain`.
FlowRun RunFlowAt(Launch& launch, const std::string& domain, const std::string& caFile, bool hasOptInDefault,
                  Player player, bool optInDefault)
{
    // Both tools write to one list, so it holds the order between the tools as well as the calls
    // of each.
    auto calls = std::make_shared<std::vector<std::string>>();
    PrivacyTrackingConsent::Tools tools{std::make_shared<RecordingTool>("A", calls),
                                        std::make_shared<RecordingTool>("B", calls)};
    QV::PTT::PrivacyTrackingDeveloperInfo info("Vantrel", domain, "https://example.com/privacy",
                                               "https://example.com/terms", caFile);
    // The scene is made before the flow starts, so there is one for the dialog to be built in.
    launch.context.CreateScene("Boot");
    auto consent = PrivacyTrackingConsent::Create(
        tools, info, [](engine::Scene& scene) -> engine::GameObject& { return QV::QVL::BuildDefaultDialog(scene); });
    const auto start = std::chrono::steady_clock::now();
    // The request and the dialog need frames to go on, so the returned task has to be kept alive
    // while the loop below steps them.
    engine::Task<void> task = consent->Initialize(hasOptInDefault, optInDefault);
    FlowRun run;
    const bool done = test::StepUntil(launch.context, [&] {
        // The flag limits this to the first sighting, so the button is pressed once. If a dialog
        // appears with Player::None, nobody answers it, the stepping gives up and `completed`
        // stays false.
        if (!run.dialogShown && launch.context.Scenes().FindFirst<QV::QVL::DefaultDialog>()) {
            run.dialogShown = true;
            if (player != Player::None) {
                EXPECT_TRUE(launch.ui->Click(player == Player::Agree ? "ConsentDialog/Window/Agree"
                                                                     : "ConsentDialog/Window/Disagree"));
            }
        }
        return task.IsDone();
    });
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.completed = done && task.IsSucceeded();
    // Copied out, as the tools keep the shared list.
    run.calls = *calls;
    return run;
}

// With `trustCa` false the endpoint's CA file is not passed on, so its certificate fails the check
// and the request ends as a failed one. The default answer is opt-in unless the test says
// otherwise.
FlowRun RunFlow(Launch& launch, const test::LocalEndpoint& endpoint, bool hasOptInDefault, Player player,
                bool trustCa = true, bool optInDefault = true)
{
    return RunFlowAt(launch, endpoint.Domain(), trustCa ? endpoint.CaFile() : "", hasOptInDefault, player, optInDefault);
}

class ConsentFlowTest : public ::testing::Test {
protected:
    test::LogCapture log;
    engine::PreferenceStore store;
};

// The table of consequences: what is shown and stored, and whether the next launch asks again.
TEST_F(ConsentFlowTest, EachSituationStoresItsAnswerAndDecidesTheNextLaunch)
{
    struct Case {
        const char* name;
        Answer answer;
        bool hasOptInDefault;
        Player player;
        bool dialogShown;
        int storedApproval; // -1: nothing stored
        // Whether the "dialog shown" key exists afterwards. It marks the question as settled
        // rather than the dialog as seen: the row with a known answer sets it without showing one.
        bool dialogValueSet;
        const char* init;
    };
    // The first four rows store the default approval but leave the question open. White space
    // counts as no message, including the Unicode spaces and the zero-width U+FEFF. Only a press,
    // or an answer known beforehand, settles the question.
    const Case cases[] = {
        {"request failed", Answer{.status = 500}, false, Player::None, false, 1, false, "true"},
        {"answer without message", Answer{.message = ""}, false, Player::None, false, 1, false, "true"},
        {"blank message", Answer{.message = "  \n\t "}, false, Player::None, false, 1, false, "true"},
        {"message of Unicode spaces", Answer{.message = "\u3000\u00a0\u2003\u2028\ufeff"}, false, Player::None,
         false, 1, false, "true"},
        {"message, player agrees", Answer{.message = "Agree?"}, false, Player::Agree, true, 1, true, "true"},
        {"message, player disagrees", Answer{.message = "Agree?"}, false, Player::Disagree, true, 0, true, "false"},
        {"message, answer known", Answer{.message = "Agree?"}, true, Player::None, false, 1, true, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        test::LocalEndpoint endpoint(c.answer);
        {
            // The block ends this Launch before the next one is made. Its destructor clears the
            // current preference store, which would take the store away from a launch already
            // running.
            Launch launch(store);
            const FlowRun run = RunFlow(launch, endpoint, c.hasOptInDefault, c.player);
            ASSERT_TRUE(run.completed);
            EXPECT_EQ(run.dialogShown, c.dialogShown);
            EXPECT_EQ(endpoint.endpoint.RequestCount(), 1);
            // Reading with -1 as the fallback tells "nothing stored" apart from a stored refusal,
            // which is 0.
            EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), c.storedApproval);
            EXPECT_EQ(store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey), c.dialogValueSet);
            EXPECT_EQ(run.calls, (std::vector<std::string>{std::string("A.Init(") + c.init + ")",
                                                           std::string("B.Init(") + c.init + ")"}));
        }
        // The next launch: no request where an answer is stored, the same answer to the tools.
        Launch next(store);
        const FlowRun again = RunFlow(next, endpoint, c.hasOptInDefault, c.player);
        ASSERT_TRUE(again.completed);
        // The endpoint counts over both launches. After "player agrees" the total stays at 1,
        // because the answer is stored; after "request failed" it is 2, because the question was
        // left open and is asked again.
        EXPECT_EQ(endpoint.endpoint.RequestCount(), c.dialogValueSet ? 1 : 2);
        if (c.dialogValueSet) {
            EXPECT_FALSE(again.dialogShown);
            // A stored refusal has to come back as false here, although the default passed in is
            // true.
            EXPECT_EQ(again.calls.front(), std::string("A.Init(") + c.init + ")");
        }
    }
}

TEST_F(ConsentFlowTest, AStoredAnswerSkipsTheRequestAndApprovalDefaultsToOn)
{
    test::LocalEndpoint endpoint(Answer{.message = "Agree?"});
    // Marks the question as settled without storing an approval, so the first launch has to fall
    // back on a default.
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    {
        Launch launch(store);
        const FlowRun run = RunFlow(launch, endpoint, false, Player::None);
        ASSERT_TRUE(run.completed);
        EXPECT_EQ(run.calls, (std::vector<std::string>{"A.Init(true)", "B.Init(true)"}));
        // The default is used but not written, so reading an absent approval leaves the store as
        // it was.
        EXPECT_FALSE(store.HasKey(Prefs::TrackingApprovedPlayerPrefsKey));
    }
    // Now the stored value decides: 0 turns the same launch into an opt-out for both tools.
    store.SetInt(Prefs::TrackingApprovedPlayerPrefsKey, 0);
    Launch launch(store);
    const FlowRun run = RunFlow(launch, endpoint, false, Player::None);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"A.Init(false)", "B.Init(false)"}));
    // Covers both launches, since they share the endpoint.
    EXPECT_EQ(endpoint.endpoint.RequestCount(), 0);
}

TEST_F(ConsentFlowTest, BadAnswersFallBackToTheDefaultAndAskAgainNextTime)
{
    struct Case {
        const char* name;
        Answer answer;
        bool trustCa;
    };
    // The oversized body is well-formed JSON with a visible message, 70 * 1024 + 14 = 71,694
    // bytes, so its size is the only ground for turning it down. The row without the CA file has a
    // good answer too and fails on the certificate alone.
    const Case cases[] = {
        {"not JSON", Answer{.body = "<html>busy</html>"}, true},
        {"JSON but not an object", Answer{.body = "[\"message\"]"}, true},
        {"message not a string", Answer{.body = R"({"message": 5})"}, true},
        {"body over the cap", Answer{.body = "{\"message\":\"" + std::string(70 * 1024, 'x') + "\"}"}, true},
        {"self-signed certificate without the CA file", Answer{.message = "Agree?"}, false},
        {"redirect to http", Answer{.redirect = "http://127.0.0.1:9/apps/tracking/"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        test::LocalEndpoint endpoint(c.answer);
        Launch launch(store);
        // The default is false while the player would agree. A dialog shown by mistake would
        // therefore store 1, and a fallback fixed to true would do so as well; only the default
        // passed in gives 0.
        const FlowRun run = RunFlow(launch, endpoint, false, Player::Agree, c.trustCa, false);
        ASSERT_TRUE(run.completed);
        EXPECT_FALSE(run.dialogShown);
        EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 0); // the default given: false
        EXPECT_FALSE(store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey));
        EXPECT_EQ(run.calls.front(), "A.Init(false)");
    }
}

// An endpoint at fault, each way: the flow ends with the fallback of a failed request (approval
// as the default, no dialog, the next launch asks again), for the reason logged. How long each
// takes and how much CPU its frames use is measured by bench/region_faults.
TEST_F(ConsentFlowTest, RegionRequestFaultsEndWithTheFallback)
{
    // 10,485,760 bytes, far above the cap that already turns down a body of about 70 KiB.
    constexpr std::size_t kTenMiB = 10 * 1024 * 1024;
    struct Case {
        const char* name;
        Answer answer;
        // Has to match part of the log line, so a row that fails for some other reason does not
        // pass.
        const char* reason; // in the log line of the failed request
        // Rows that leave this out use the shared certificates, which fit the local endpoint; only
        // the last row names others.
        const tools::TestCertificates* certificates = &test::SharedCertificates();
    };
    // The limit covers the whole request and not the pause between bytes: at one byte every half
    // second about six arrive in 3 s, and the request still times out. Four redirects are one more
    // than the flow follows. The size cap holds without a Content-Length too, so it does not
    // depend on the announced size.
    const Case cases[] = {
        {"answers after the limit", Answer{.message = "Agree?", .delaySeconds = 4.0}, "timed out after 3000 ms"},
        {"never answers", Answer{.silent = true}, "timed out after 3000 ms"},
        {"one byte every half second", Answer{.message = "Agree?", .trickleSeconds = 0.5}, "timed out after 3000 ms"},
        {"redirect to http", Answer{.redirect = "http://127.0.0.1:9/apps/tracking/"}, "other than https"},
        {"redirect to file:", Answer{.redirect = "file:///etc/passwd"}, "other than https"},
        {"four redirects", Answer{.message = "Agree?", .redirects = 4}, "too many redirects"},
        {"10 MiB with a Content-Length", Answer{.bodyBytes = kTenMiB}, "larger than"},
        {"10 MiB without a Content-Length", Answer{.bodyBytes = kTenMiB, .contentLength = false}, "larger than"},
        {"certificate for another host name", Answer{.message = "Agree?"}, "subject name",
         &test::OtherHostCertificates()},
    };
    // Whether a log line written since line `from` holds `text`.
    const auto loggedSince = [this](std::size_t from, std::string_view text) {
        // Starting at `from` matters because the log capture spans the whole test: the "timed out"
        // line of the first row would otherwise satisfy the rows after it.
        for (std::size_t i = from; i < log.Lines().size(); ++i) {
            if (log.Lines()[i].second.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        test::LocalEndpoint endpoint(c.answer, *c.certificates);
        // Taken before the launch, so the lines of this run, and none of an earlier row, are
        // searched.
        const std::size_t from = log.Lines().size();
        Launch launch(store);
        // The default answer is true here, so the fallback is a stored 1 and Init(true). Agreeing
        // would give the same values, which is why the missing dialog and the missing key are
        // checked as well.
        const FlowRun run = RunFlow(launch, endpoint, false, Player::Agree);
        ASSERT_TRUE(run.completed);
        EXPECT_FALSE(run.dialogShown);
        EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 1);
        EXPECT_FALSE(store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey));
        EXPECT_EQ(run.calls, (std::vector<std::string>{"A.Init(true)", "B.Init(true)"}));
        EXPECT_TRUE(loggedSince(from, "the region request failed")) << c.name;
        EXPECT_TRUE(loggedSince(from, c.reason)) << c.name;
    }

    // Nothing listening on the port at all.
    store.DeleteAll();
    test::ClosedPort closed;
    const std::size_t from = log.Lines().size();
    Launch launch(store);
    // Calls RunFlowAt directly, because RunFlow takes its address from a running endpoint and here
    // there is none.
    const FlowRun run = RunFlowAt(launch, closed.Domain(), test::SharedCertificates().caFile.string(), false,
                                  Player::Agree, true);
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 1);
    EXPECT_FALSE(store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey));
    // The opening bracket ties the reason to the same log line as the failure.
    EXPECT_TRUE(loggedSince(from, "the region request failed (Couldn't connect"));
}

TEST_F(ConsentFlowTest, ThreeRedirectsStillReachTheDialog)
{
    // Three is the largest number of redirects the flow follows; the fault table has the case of
    // four.
    test::LocalEndpoint endpoint(Answer{.message = "Agree?", .redirects = 3});
    Launch launch(store);
    const FlowRun run = RunFlow(launch, endpoint, false, Player::Disagree);
    ASSERT_TRUE(run.completed);
    EXPECT_TRUE(run.dialogShown);
    // The default is true, so a stored 0 can come only from the press on Disagree.
    EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 0);
}

TEST_F(ConsentFlowTest, TheDialogShowsTheMessageWithTheDeveloperInfo)
{
    test::LocalEndpoint endpoint(Answer{.message = "By %D_NAME%: %P_LINK% and %T_LINK%, %D_NAME% %X_LINK%"});
    Launch launch(store);
    auto calls = std::make_shared<std::vector<std::string>>();
    launch.context.CreateScene("Boot");
    QV::PTT::PrivacyTrackingDeveloperInfo info("Vantrel", endpoint.Domain(), "https://example.com/privacy",
                                               "https://example.com/terms", endpoint.CaFile());
    // The tool list is empty, as this test is about the texts; the flow still asks and shows the
    // dialog.
    auto consent = PrivacyTrackingConsent::Create(
        {}, info, [](engine::Scene& scene) -> engine::GameObject& { return QV::QVL::BuildDefaultDialog(scene); });
    engine::Task<void> task = consent->Initialize(false, true);
    // Stops as soon as the dialog exists, leaving the flow waiting for its answer.
    ASSERT_TRUE(test::StepUntil(launch.context, [&] { return launch.context.Scenes().FindObject("ConsentDialog"); }));
    auto* message = launch.context.Scenes().FindObject("ConsentDialog/Window/Message")->GetComponent<engine::RichLabel>();
    // Every known specifier in the endpoint's message is replaced, the repeated %D_NAME% included,
    // while the unknown %X_LINK% is shown as it came.
    EXPECT_EQ(message->Text(),
              "By Vantrel: https://example.com/privacy and https://example.com/terms, Vantrel %X_LINK%");
    auto* links =
        launch.context.Scenes().FindObject("ConsentDialog/Window/DeveloperLinks")->GetComponent<engine::RichLabel>();
    EXPECT_EQ(links->Text(), "<line-height=110%><b>Vantrel</b><size=80%>\n"
                             "<link=https://example.com/terms><#0000FF><u>Terms of Service</u></link>\n"
                             "<link=https://example.com/privacy><#0000FF><u>Privacy Policy</u></link><#000>");
    // No button was pressed, so the flow must still be waiting.
    EXPECT_FALSE(task.IsDone());
}

TEST_F(ConsentFlowTest, OnlyTheFirstConsentObjectIsTheController)
{
    Launch launch(store);
    auto calls = std::make_shared<std::vector<std::string>>();
    auto first = PrivacyTrackingConsent::Create({std::make_shared<RecordingTool>("A", calls)}, {}, {});
    // Creating a second object is not an error: it is returned like the first, but without its
    // tools, and the controller stays the same.
    auto second = PrivacyTrackingConsent::Create({std::make_shared<RecordingTool>("B", calls)}, {}, {});
    EXPECT_EQ(PrivacyTrackingConsent::Controller(), first);
    EXPECT_TRUE(second->PrivacyTrackingTools().empty());
    // The empty one runs no flow: nothing is requested, stored or started.
    engine::Task<void> task = second->Initialize(false, true);
    // Finished without a single Step, so the empty object waits for nothing. A caller that awaits
    // it goes on at once.
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_TRUE(calls->empty());
    EXPECT_FALSE(store.HasKey(Prefs::TrackingApprovedPlayerPrefsKey));
    EXPECT_TRUE(log.Contains("not the run's controller"));
    // Reaches tool A alone: B was dropped with the second object's list, so it does not hear of
    // later changes.
    PrivacyTrackingConsent::Controller()->OptOut();
    EXPECT_EQ(*calls, std::vector<std::string>{"A.OptOut"});

    // The next run (a new engine, as in a new process) starts without one.
    Launch next(store);
    EXPECT_EQ(PrivacyTrackingConsent::Controller(), nullptr);
    auto third = PrivacyTrackingConsent::Create({std::make_shared<RecordingTool>("C", calls)}, {}, {});
    EXPECT_EQ(PrivacyTrackingConsent::Controller(), third);
}

TEST(TrackingResponseTest, HasMessageOnlyWithVisibleText)
{
    // Besides blank text, a null message and a missing one also mean no message, and unknown
    // fields are ignored. These bodies all still parse, so "no message" is an answer of its own,
    // apart from a body that cannot be read.
    const std::pair<const char*, bool> cases[] = {
        {R"({"message":"Hi"})", true},      {R"({"message":" x "})", true},  {R"({"message":""})", false},
        {R"({"message":" \n\t"})", false},  {R"({"message":null})", false}, {R"({"country_code":"JP"})", false},
        {R"({"message":"Hi","extra":1})", true},
    };
    for (const auto& [body, hasMessage] : cases) {
        SCOPED_TRACE(body);
        const auto response = PrivacyTrackingConsent::TrackingResponse::FromJson(body);
        // FromJson may return nothing, so this has to hold before the response is used.
        ASSERT_TRUE(response);
        EXPECT_EQ(response->HasMessage(), hasMessage);
    }
}

} // namespace
