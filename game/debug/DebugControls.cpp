/*
 * Builds the debug overlay of a scene in code and keeps one flag for whether it is wanted.
 * AddDebugControls creates the canvas, the buttons and the window parent, then hands them to a
 * DebugWindowPresenter, which does the work behind the buttons. Only the fold toggle is handled
 * here.
 */
#include "game/debug/DebugControls.h"

#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/debug/DebugWindowPresenter.h"
#include "game/debug/DebugWindowTemplate.h"

namespace Hacking {
namespace {

/// Above every canvas of the game, so that a window covers the game's own screens.
constexpr int kDebugCanvasSortOrder = 100;
constexpr glm::vec4 kFaint{0.20f, 0.22f, 0.28f, 0.45f};
constexpr glm::vec4 kFaintText{1.0f, 1.0f, 1.0f, 0.70f};
constexpr glm::vec2 kButtonSize{170.0f, 80.0f};

// AddDebugControls does not read this flag; a caller that wants it honoured has to test
// DebugControlsShown first.
bool g_shown = false;

} // namespace

bool DebugControlsShown() { return g_shown; }

void ShowDebugControls(bool shown) { g_shown = shown; }

// An undefined PELORIN_DEBUG_CONTROLS counts as 0 in #if, so the build has to define it as
// non-zero to get the controls.
bool DebugControlsBuilt()
{
#if PELORIN_DEBUG_CONTROLS
    return true;
#else
    return false;
#endif
}

Presenter::DebugWindowPresenter* AddDebugControls(engine::Scene& scene, engine::GameObject* fingerPointer)
{
    if (!DebugControlsBuilt()) {
        return nullptr;
    }
    namespace UiFactory = engine::UiFactory;
    engine::GameObject& canvas = UiFactory::Canvas(scene, "DebugCanvas", kDebugCanvasSortOrder);
    engine::GameObject& root = scene.CreateObject("DebugControls", &canvas.transform());
    root.AddComponent<engine::RectTransform>().SetStretch();

    engine::Button& toggle = UiFactory::TextButton(root, "DebugToggle", {0.0f, 1.0f}, {24.0f, -24.0f}, {90.0f, 60.0f},
                                                   "DBG", 26.0f, kFaint, kFaintText);
    engine::GameObject& buttons = scene.CreateObject("DebugButtons", &root.transform());
    buttons.AddComponent<engine::RectTransform>().SetStretch();
    // Sits on the root, not on the foldable object, so folding the buttons does not deactivate the
    // presenter. Its OnCreate reads the fields filled in below, so they must be set before it
    // runs.
    auto& presenter = root.AddComponent<Presenter::DebugWindowPresenter>();
    presenter._openWindowButton = UiFactory::TextButton(buttons, "OpenWindow", {0.0f, 1.0f}, {24.0f, -100.0f},
                                                        kButtonSize, "Debug", 34.0f, kFaint, kFaintText);
    // The offsets step by 90 for buttons 80 high, which leaves a gap of 10.
    presenter._nextStageButton = UiFactory::TextButton(buttons, "NextStage", {0.0f, 1.0f}, {24.0f, -190.0f},
                                                       kButtonSize, "Next", 34.0f, kFaint, kFaintText);
    presenter._preStageButton = UiFactory::TextButton(buttons, "PreStage", {0.0f, 1.0f}, {24.0f, -280.0f},
                                                      kButtonSize, "Prev", 34.0f, kFaint, kFaintText);
    // Folded away until the small button is pressed: the game's screen stays clear.
    buttons.SetActive(false);
    const engine::Handle<engine::GameObject> folded(buttons);
    (void)engine::ListenUntilDestroyed(presenter, toggle, &engine::Button::OnClick, [folded] {
        if (engine::GameObject* panel = folded.Get()) {
            panel->SetActive(!panel->ActiveSelf());
        }
    });

    // A sibling of the folded buttons, so hiding those leaves open windows visible.
    engine::GameObject& windowParent = scene.CreateObject("DebugWindowParent", &root.transform());
    windowParent.AddComponent<engine::RectTransform>().SetStretch();
    presenter._debugWindowParent = windowParent;
    presenter._debugWindow = &DebugWindowTemplate;
    presenter._objFingerPointer = fingerPointer;
    return &presenter;
}

} // namespace Hacking
