/*
 * Builds the debug window's object tree from constants and connects it to its presenter. The root
 * stretches over the parent and carries the dimming image and the presenter; a fixed-size panel in
 * the middle holds the controls. Rows are placed by hand-set distances from the panel's top, and
 * each control made is stored in one of the presenter's handles. The controls start with
 * placeholder states and empty value labels: the presenter puts the current settings in when its
 * own hooks run.
 */
#include "game/debug/DebugWindowTemplate.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "game/debug/DebugWindowUiPresenter.h"

namespace Hacking {
namespace {

namespace UiFactory = engine::UiFactory;

// Anchors are fractions of the parent with y growing upwards, so {0, 1} is the top left corner.
// Offsets from these three are therefore negative to go down, and negative in x to come in from
// the right edge.
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
constexpr glm::vec2 kTopCentre{0.5f, 1.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
constexpr float kPanelWidth = 900.0f;
// Has to cover the lowest row, which is placed 1080 below the top and is 100 tall. Adding a row
// means raising this too.
constexpr float kPanelHeight = 1240.0f;
constexpr float kMargin = 70.0f;
constexpr float kSwitchSize = 80.0f;
constexpr float kFont = 42.0f;
constexpr glm::vec4 kPanelColor{0.13f, 0.15f, 0.20f, 1.0f};
constexpr glm::vec4 kTextColor{0.92f, 0.94f, 0.97f, 1.0f};
constexpr glm::vec4 kTrackColor{0.30f, 0.33f, 0.40f, 1.0f};
constexpr glm::vec4 kFillColor{0.35f, 0.65f, 0.95f, 1.0f};

/// A caption at the left of the panel with the value label at its right; returns the label.
engine::Label& SliderRow(engine::GameObject& panel, const char* name, const char* caption, float top)
{
    // The caption's 560 and the value's 200 add up to the 760 that lies between the margins (900 -
    // 2 * 70), so widening one means narrowing the other.
    UiFactory::Text(panel, std::string(name) + "Caption", kTopLeft, {kMargin, -top}, {560.0f, 60.0f}, caption, kFont,
                    kTextColor, engine::HorizontalAlign::Left);
    return UiFactory::Text(panel, std::string(name) + "Value", kTopRight, {-kMargin, -top}, {200.0f, 60.0f}, "", kFont,
                           kTextColor, engine::HorizontalAlign::Right);
}

/// A switch at the left of the panel with its caption to its right.
engine::Toggle& SwitchRow(engine::GameObject& panel, const char* name, const char* caption, float top)
{
    // Made without a caption of its own and switched off; the caption is the separate text below,
    // starting at 70 + 80 + 36 = 186 from the left.
    engine::Toggle& toggle = UiFactory::Switch(panel, name, kTopLeft, {kMargin, -top}, kSwitchSize, "", kFont, false);
    UiFactory::Text(panel, std::string(name) + "Caption", kTopLeft, {kMargin + kSwitchSize + 36.0f, -top},
                    {560.0f, kSwitchSize}, caption, kFont, kTextColor, engine::HorizontalAlign::Left);
    return toggle;
}

} // namespace

engine::GameObject& DebugWindowTemplate(engine::Transform& parent)
{
    engine::Scene& scene = parent.gameObject().GetScene();
    engine::GameObject& root = scene.CreateObject("DebugWindow", &parent);
    root.AddComponent<engine::RectTransform>().SetStretch();
    // The dimmed screen behind the panel catches the pointer, so nothing under the window reacts.
    root.AddComponent<engine::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.55f});

    engine::GameObject& panel =
        UiFactory::Panel(root, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, {kPanelWidth, kPanelHeight}, kPanelColor);
    // Anchor and pivot are both the centre, so a zero offset puts the panel's middle on the root's
    // middle. A pivot at an edge would shift the panel by half its size.
    panel.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    UiFactory::Text(panel, "Title", kTopCentre, {0.0f, -50.0f}, {kPanelWidth - 2 * kMargin, 80.0f}, "Debug", 60.0f,
                    kTextColor);

    // Sits on the root because its buttons close the window by destroying their presenter's own
    // object, which takes the panel along. The handles below must be filled before its hooks run:
    // a missing button or slider is logged and stays dead, a missing switch is skipped silently.
    auto& presenter = root.AddComponent<PEL::Presenter::DebugWindowUiPresenter>();
    // The switch rows are 120 apart and a switch is 80 tall, which leaves 40 between them.
    presenter._fingerToggle = SwitchRow(panel, "FingerToggle", "Finger pointer", 170.0f);
    presenter._jumpToggle = SwitchRow(panel, "JumpToggle", "Jump", 290.0f);
    presenter._slowFallToggle = SwitchRow(panel, "SlowFallToggle", "Slow fall", 410.0f);

    // 900 - 140 - 40 = 720 wide, so a centred slider keeps 20 more than the margin free on each
    // side.
    const glm::vec2 sliderSize{kPanelWidth - 2 * kMargin - 40.0f, 44.0f};
    presenter._textMagmaSpeed = SliderRow(panel, "MagmaSpeed", "Lava rise (s)", 540.0f);
    // Placed 90 below its caption row, as the jump slider is. The range runs from 0 to the maximum
    // in the header.
    presenter._sliderMagmaSpeed = UiFactory::HorizontalSlider(panel, "MagmaSpeedSlider", kTopCentre, {0.0f, -630.0f},
                                                              sliderSize, 0.0f, kMagmaSpeedMax, 0.0f, kTrackColor,
                                                              kFillColor);
    presenter._textJumpPower = SliderRow(panel, "JumpPower", "Jump power", 730.0f);
    presenter._sliderJumpPower = UiFactory::HorizontalSlider(panel, "JumpPowerSlider", kTopCentre, {0.0f, -820.0f},
                                                             sliderSize, 0.0f, kJumpPowerMax, 0.0f, kTrackColor,
                                                             kFillColor);

    // Two buttons and three equal margins fill the width: (900 - 210) / 2 = 345, and 3 * 70 + 2 *
    // 345 = 900.
    const glm::vec2 buttonSize{(kPanelWidth - 3 * kMargin) / 2.0f, 110.0f};
    presenter._okButton = UiFactory::TextButton(panel, "OkButton", kTopLeft, {kMargin, -930.0f}, buttonSize,
                                                "OK", kFont, {0.18f, 0.58f, 0.34f, 1.0f});
    presenter._closeButton = UiFactory::TextButton(panel, "CloseButton", kTopRight, {-kMargin, -930.0f}, buttonSize,
                                                   "Close", kFont, {0.36f, 0.39f, 0.46f, 1.0f});
    presenter._dataClearButton =
        UiFactory::TextButton(panel, "DataClearButton", kTopCentre, {0.0f, -1080.0f},
                              {kPanelWidth - 2 * kMargin, 100.0f}, "Clear all data", kFont, {0.72f, 0.20f, 0.20f, 1.0f});
    // The scene owns the object and the window's buttons can destroy it, so a caller that keeps it
    // longer should hold a Handle, not this reference.
    return root;
}

} // namespace Hacking
