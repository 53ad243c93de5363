// The consent kill test's child: `consent_kill_child DATA_DIR DOMAIN CA_FILE agree|disagree` opens
// the store in DATA_DIR and runs the boot's consent flow against the region endpoint at DOMAIN,
// which answers with a message. Once the dialog is up it prints "ready" and waits for a line on
// stdin; then it presses the button, runs frames until the flow has stored the answer, prints
// "stored" and waits to be killed. The parent kills it at a random moment after the press.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/scene/SceneManager.h"
#include "engine/tasks/Tasks.h"
#include "game/boot/DefaultDialog.h"
#include "game/boot/DefaultDialogTemplate.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

// Exit codes the parent reports when the child ends by itself.
constexpr int kUsage = 2;
constexpr int kNotLoaded = 3;
constexpr int kNoDialog = 4;
constexpr int kNoGo = 5;
constexpr int kFlowFailed = 6;

void Say(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string button = argc == 5 ? argv[4] : "";
    if (button != "agree" && button != "disagree") {
        std::fprintf(stderr, "usage: consent_kill_child DATA_DIR DOMAIN CA_FILE agree|disagree\n");
        return kUsage;
    }
    engine::Log::SetStderr(false);
    engine::PreferenceStore store;
    if (store.Open(argv[1]) != engine::PreferenceStore::OpenOutcome::Loaded) {
        return kNotLoaded;
    }
    boottest::Launch launch(store);
    launch.context.CreateScene("Boot");
    const QV::PTT::PrivacyTrackingDeveloperInfo info("Vantrel", argv[2], "https://example.com/privacy",
                                                     "https://example.com/terms", argv[3]);
    auto consent = QV::QVL::PrivacyTrackingConsent::Create(
        {}, info, [](engine::Scene& scene) -> engine::GameObject& { return QV::QVL::BuildDefaultDialog(scene); });
    engine::Task<void> flow = consent->Initialize(false, true);
    if (!test::StepUntil(launch.context, [&] { return launch.context.Scenes().FindFirst<QV::QVL::DefaultDialog>() != nullptr; })) {
        return kNoDialog;
    }
    Say("ready\n");
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1) {
        return kNoGo;
    }
    launch.ui->Click(button == "agree" ? "ConsentDialog/Window/Agree" : "ConsentDialog/Window/Disagree");
    // Frames without sleeping between them, so that the kills land on the flow's own work.
    while (!flow.IsDone()) {
        launch.context.Step();
    }
    if (!flow.IsSucceeded()) {
        return kFlowFailed;
    }
    Say("stored\n");
    for (;;) {
        ::pause();
    }
}
