/*
 * Runs the launcher's boot sequence frame by frame with a scripted ATT prompt and scripted tools,
 * then checks the stored consent values, the log and how often completion was reported. Each test
 * fills the preference store first, builds a Launch on it, creates the scene and only then starts
 * the sequence. Completion arrives through a callback that counts its calls, so a missing call and
 * a repeated one both show up.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/tasks/Tasks.h"
#include "game/boot/Launcher.h"
#include "game/boot/LauncherBase.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

using boottest::Launch;
using boottest::Prefs;
using Answer = tools::RegionEndpoint::Answer;

/// An ATT prompt that records being asked and answers as told.
class RecordingAtt : public QV::ATT::IAtt {
public:
    explicit RecordingAtt(bool answer) : _answer(answer) {}
    engine::Task<bool> ShowAtt() override
    {
        // Counted when the coroutine body runs. There is no await before the answer, so the prompt
        // never holds the sequence up for a frame.
        ++asked;
        co_return _answer;
    }
    int asked = 0;

private:
    bool _answer;
};

/// A tool whose start takes half a second.
class SlowTool : public QV::PTT::IPrivacyTrackingTool {
public:
    engine::Task<void> Init(bool) override
    {
        // `done` turns true only once the delay has elapsed, so a completion that did not wait for
        // the tool would still see false.
        co_await engine::Delay(0.5);
        done = true;
    }
    void OptIn() override {}
    void OptOut() override {}
    bool done = false;
};

class LauncherTest : public ::testing::Test {
protected:
    test::LogCapture log;
    engine::PreferenceStore store;
};

TEST_F(LauncherTest, TheAttPromptIsAskedOnlyWhereRequiredAndItsAnswerChangesNothing)
{
    struct Case {
        bool attRequired;
        bool attAnswer;
    };
    // The pair false/true is left out: where the prompt is not required it is never asked, so its
    // answer cannot matter.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(std::to_string(c.attRequired) + "/" + std::to_string(c.attAnswer));
        // The cases share one store. The second leaves the dialog value set, and without this the
        // third would pass on that leftover.
        store.DeleteAll();
        test::LocalEndpoint endpoint(Answer{.message = "Agree?"});
        Launch launch(store);
        launch.context.CreateScene("Boot");
        QV::PTT::PrivacyTrackingDeveloperInfo info("V", endpoint.Domain(), "https://p.example", "https://t.example",
                                                   endpoint.CaFile());
        bool dialogBuilt = false;
        auto consent = QV::QVL::PrivacyTrackingConsent::Create({}, info, [&](engine::Scene& scene) -> engine::GameObject& {
            dialogBuilt = true;
            return scene.CreateObject("NoDialog");
        });
        auto att = std::make_shared<RecordingAtt>(c.attAnswer);
        auto launcher = std::make_shared<QV::QVL::Launcher>(att, consent, [&] { return c.attRequired; });
        int completed = 0;
        launcher->Initialize([&] { ++completed; });
        launcher.reset(); // the sequence keeps itself alive
        ASSERT_TRUE(test::StepUntil(launch.context, [&] { return completed > 0; }));
        if (c.attRequired) {
            // Initialize(true, true): no dialog of its own, the default answer, the dialog value set.
            EXPECT_FALSE(dialogBuilt);
            EXPECT_TRUE(Prefs::ConsentDialogShown());
        } else {
            // Initialize(false, true): the dialog is asked for. This template has none to answer,
            // which is logged; the default answer is taken and the next launch asks again.
            EXPECT_TRUE(dialogBuilt);
            EXPECT_TRUE(log.Contains("the consent dialog could not be shown"));
            EXPECT_FALSE(Prefs::ConsentDialogShown());
        }
        // Holds for true/false too: the player refused the prompt, yet the stored approval is
        // still the default yes.
        EXPECT_TRUE(Prefs::TrackingApproved());
        EXPECT_EQ(att->asked, c.attRequired ? 1 : 0);
        EXPECT_EQ(completed, 1);
    }
}

/// A tool whose start fails.
class FailingTool : public QV::PTT::IPrivacyTrackingTool {
public:
    engine::Task<void> Init(bool) override
    {
        // The co_return below is never reached but makes this a coroutine, so the exception ends
        // up in the task. Without it the throw would leave Init directly, before a task existed.
        throw std::runtime_error("the SDK is missing");
        co_return;
    }
    void OptIn() override {}
    void OptOut() override {}
};

TEST_F(LauncherTest, AFailingStepIsLoggedAndTheBootCompletesAnyway)
{
    // With the dialog value already stored, the flow gets to the tools although the developer info
    // and the dialog builder are empty.
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    Launch launch(store);
    launch.context.CreateScene("Boot");
    auto consent = QV::QVL::PrivacyTrackingConsent::Create({std::make_shared<FailingTool>()}, {}, {});
    int completed = 0;
    std::make_shared<QV::QVL::Launcher>(std::make_shared<RecordingAtt>(false), consent)->Initialize([&] { ++completed; });
    launch.context.Step(2);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Contains("the boot sequence failed (the SDK is missing)"));
}

TEST_F(LauncherTest, CompletionComesOnceAfterTheLastToolStarted)
{
    store.SetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 1);
    Launch launch(store);
    launch.context.CreateScene("Boot");
    auto slow = std::make_shared<SlowTool>();
    auto consent = QV::QVL::PrivacyTrackingConsent::Create({slow}, {}, {});
    int completed = 0;
    std::make_shared<QV::QVL::Launcher>(std::make_shared<RecordingAtt>(false), consent)->Initialize([&] {
        // Checked inside the callback, because after the full second of frames `done` would be
        // true whatever the order had been.
        EXPECT_TRUE(slow->done);
        ++completed;
    });
    EXPECT_EQ(completed, 0);
    // One second of frames is twice the tool's half second, so the completion falls inside it.
    launch.context.StepSeconds(1.0);
    EXPECT_EQ(completed, 1);
    // The launch-URL object was made before the flow, among the surviving objects.
    EXPECT_NE(launch.context.Scenes().PersistentScene().Find("UrlParameterHandler"), nullptr);
}

} // namespace
