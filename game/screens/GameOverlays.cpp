/*
 * Builds the overlay object trees in code and connects each presenter by assigning handles to its
 * public fields. Layer makes a full-screen object with group and fader, and ResultOverlay fills
 * such a layer with backdrop, banner and button. BuildGameOverlays assembles the complete set on
 * one canvas, while BuildRetryButtonGroup adds a separate panel to a canvas it is given. Every
 * faded group starts with its input flags off, and after that its fader changes them.
 */
#include "game/screens/GameOverlays.h"

#include <glm/vec4.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiGroup.h"
#include "game/core/PelorinGamePhaseTrigger.h"
#include "game/screens/CanvasFadePresenter.h"
#include "game/screens/ClearPresenter.h"
#include "game/screens/FailedPresenter.h"
#include "game/screens/ReloadIcon.h"
#include "game/screens/ReloadPresenter.h"
#include "game/screens/RetryButtonPresenter.h"
#include "game/screens/SafeAreaInset.h"
#include "game/screens/TapToStartPresenter.h"

namespace PEL::Presenter {
namespace {

namespace UI = engine::UiFactory;

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.12f, 0.1f, 0.16f, 1.0f};

/// A full-screen layer with its UI group and fader, at the alpha and flags it starts with.
Util::CanvasFadePresenter& Layer(engine::GameObject& canvas, const std::string& name, bool shown)
{
    engine::GameObject& layer = canvas.GetScene().CreateObject(name, &canvas.transform());
    layer.AddComponent<engine::RectTransform>().SetStretch();
    auto& group = layer.AddComponent<engine::UiGroup>();
    // The starting alpha also decides which fade has an effect first: a layer at 0 ignores
    // FadeOut, and a layer at 1 ignores FadeIn, so its flags stay off.
    group.SetAlpha(shown ? 1.0f : 0.0f);
    // A hidden overlay is not in the way; the tap-to-start overlay never is (the stroke starts
    // under it).
    group.SetInteractable(false);
    group.SetBlocksPointer(false);
    // The fader's _canvasGroup is left empty; it falls back to the group on its own object, so
    // both must sit on the same layer.
    return layer.AddComponent<Util::CanvasFadePresenter>();
}

/// A result overlay: a dimmed backdrop, a banner image that pops in and one button.
template <class Presenter>
Presenter& ResultOverlay(engine::GameObject& canvas, const std::string& name, const std::string& banner,
                         glm::vec4 bannerColor, glm::vec4 backdrop, const std::string& buttonName,
                         const std::string& caption, glm::vec4 buttonColor)
{
    // Starts at alpha 0, so the overlay stays invisible until its presenter fades it in.
    Util::CanvasFadePresenter& fade = Layer(canvas, name, false);
    engine::GameObject& layer = fade.gameObject();
    engine::GameObject& dim = canvas.GetScene().CreateObject("Backdrop", &layer.transform());
    dim.AddComponent<engine::RectTransform>().SetStretch();
    dim.AddComponent<engine::Image>().SetColor(backdrop);

    // Centred anchors, so the pop-in grows from the banner's centre.
    engine::GameObject& image = UI::Panel(layer, name + "Image", {0.5f, 0.5f}, {0.0f, 260.0f}, {860.0f, 320.0f}, bannerColor);
    // The text box is 40 smaller than the banner both ways, which leaves a margin of 20 on each
    // side.
    UI::Text(image, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 280.0f}, banner, 120.0f, kInk);
    // Banner and button must not overlap: the banner covers y 100 to 420 (260 ± 160) and the
    // button -310 to -130 (-220 ± 90).
    engine::Button& button =
        UI::TextButton(layer, buttonName, {0.5f, 0.5f}, {0.0f, -220.0f}, {560.0f, 180.0f}, caption, 84.0f, buttonColor);

    // Presenter can be any component type that has the three fields set below.
    Presenter& presenter = layer.AddComponent<Presenter>();
    presenter._fadePresenter = engine::Handle<Util::CanvasFadePresenter>(fade);
    // Whatever its caption, the overlay's button goes into _retryButton; for the clear overlay
    // that is the NEXT button.
    presenter._retryButton = engine::Handle<engine::Button>(button);
    // The dereference relies on UI::Panel having put an Image on the object.
    presenter._image = engine::Handle<engine::Image>(*image.GetComponent<engine::Image>());
    return presenter;
}

} // namespace

GameOverlays BuildGameOverlays(engine::Scene& scene, int sortOrder)
{
    GameOverlays overlays;
    engine::GameObject& canvas = UI::Canvas(scene, "Overlays", sortOrder);
    // The whole screen, whatever its shape: the result screens move round the character and the
    // corner button sits in the corner.
    canvas.GetComponent<engine::Canvas>()->SetFit(engine::CanvasFit::Expand);
    overlays.canvas = &canvas;

    Util::CanvasFadePresenter& tapFade = Layer(canvas, "TapToStart", true);
    // Low on the screen, under the stage, where the finger usually starts.
    engine::Label& tapText = UI::Text(tapFade.gameObject(), "TapToStartImage", {0.5f, 0.5f}, {0.0f, -520.0f},
                                      {1000.0f, 180.0f}, "DRAW A LINE!", 120.0f, kWhite);
    UI::Text(tapFade.gameObject(), "Hint", {0.5f, 0.5f}, {0.0f, -650.0f}, {1000.0f, 90.0f},
             "One stroke. Keep the hero above the lava.", 48.0f, {1.0f, 1.0f, 1.0f, 0.9f});
    auto& tap = tapFade.gameObject().AddComponent<TapToStartPresenter>();
    tap._canvasFadePresenter = engine::Handle<Util::CanvasFadePresenter>(tapFade);
    // Only the main text is handed over; the presenter gets no reference to the hint line.
    tap._imageTapToStart = engine::Handle<engine::Graphic>(tapText);
    overlays.tapToStart = &tap;

    overlays.clear = &ResultOverlay<ClearPresenter>(canvas, "Clear", "STAGE CLEAR!", {1.0f, 0.83f, 0.25f, 1.0f},
                                                    {0.0f, 0.0f, 0.0f, 0.35f}, "NextButton", "NEXT",
                                                    {0.2f, 0.7f, 0.35f, 1.0f});
    overlays.failed = &ResultOverlay<FailedPresenter>(canvas, "Failed", "FAILED...", {0.92f, 0.36f, 0.3f, 1.0f},
                                                      {0.15f, 0.0f, 0.0f, 0.5f}, "RetryButton", "RETRY",
                                                      {0.95f, 0.55f, 0.15f, 1.0f});

    // A small icon in the top-right corner: a player rarely needs it, and it must not crowd the
    // stage's title.
    engine::GameObject& reloadObject = UI::Panel(canvas, "ReloadButton", {1.0f, 1.0f}, {-8.0f, -8.0f},
                                                 {112.0f, 112.0f}, {0.0f, 0.0f, 0.0f, 0.45f});
    // This button hangs directly on the canvas without a group or fader of its own, so no
    // overlay's fade touches it.
    engine::Button& reloadButton = reloadObject.AddComponent<engine::Button>();
    // An 84 icon in a 112 panel leaves 14 on each side.
    engine::GameObject& icon = UI::Panel(reloadObject, "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f}, kWhite);
    icon.GetComponent<engine::Image>()->SetSprite(ReloadIcon());
    // The icon covers most of the button; as a pointer target it could take the press meant for
    // the panel behind it.
    icon.GetComponent<engine::Image>()->SetPointerTarget(false);
    reloadObject.AddComponent<SafeAreaInset>();
    auto& reload = reloadButton.gameObject().AddComponent<ReloadPresenter>();
    reload._reloadButton = engine::Handle<engine::Button>(reloadButton);
    overlays.reload = &reload;
    // The struct holds plain pointers to objects that live in the scene, so they must not be used
    // after the scene is unloaded.
    return overlays;
}

RetryButtonPresenter& BuildRetryButtonGroup(engine::GameObject& canvas, Definition::PelorinGamePhase showOn,
                                            float enterDelay)
{
    engine::Scene& scene = canvas.GetScene();
    // The phase and the delay go to the trigger alone; the presenter learns about them only
    // through the handle set below. The trigger's object is created without a parent, so it is not
    // part of the canvas and is not affected by the group's alpha.
    auto& trigger = scene.CreateObject("RetryGroupTrigger").AddComponent<PelorinGamePhaseTrigger>(showOn, enterDelay);

    engine::GameObject& group = UI::Panel(canvas, "RetryGroup", {0.5f, 0.5f}, {0.0f, -560.0f}, {700.0f, 220.0f},
                                          {0.0f, 0.0f, 0.0f, 0.4f});
    auto& uiGroup = group.AddComponent<engine::UiGroup>();
    // Invisible and without input until the first FadeIn completes, which is what turns both flags
    // on.
    uiGroup.SetAlpha(0.0f);
    uiGroup.SetInteractable(false);
    uiGroup.SetBlocksPointer(false);
    auto& fade = group.AddComponent<Util::CanvasFadePresenter>();
    // The button leaves 50 at the sides and 30 above and below inside the 700 by 220 panel.
    engine::Button& button = UI::TextButton(group, "RetryButton", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 160.0f},
                                            "TRY AGAIN", 72.0f, {0.3f, 0.45f, 0.95f, 1.0f});

    auto& presenter = group.AddComponent<RetryButtonPresenter>();
    // _clearTrigger receives the trigger for whatever phase showOn names, not just a clear.
    presenter._clearTrigger = engine::Handle<GPM::GamePhaseTriggerBase>(trigger);
    presenter._fadePresenter = engine::Handle<Util::CanvasFadePresenter>(fade);
    // The TRY AGAIN button is stored as _nextStageButton, the field the presenter has for its
    // button.
    presenter._nextStageButton = engine::Handle<engine::Button>(button);
    return presenter;
}

} // namespace PEL::Presenter
