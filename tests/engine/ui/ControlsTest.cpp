/*
 * Drives buttons, toggles and sliders with simulated pointer input and scripted clicks, and checks
 * both their state and the callbacks they raise. Press, Drag, Release and Tap go through the
 * pointer at a screen position, so layout and hit testing take part; ui.Click addresses an object
 * directly or by its path. Callbacks append to a recorder or a vector, which lets a test detect
 * missing, repeated and unwanted notifications. The order of input matters, since a press decides
 * which control the later drags and release belong to.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiGroup.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

using engine::GameObject;
using ControlTest = uitest::UiTestScene;

/// Two buttons side by side on a panel in a group; each button has a child label area.
class ButtonTest : public uitest::UiTestScene {
protected:
    // Builds the scene for every button test. The panel is centred at (540, 960), so offsets of
    // -250 and 250 put the button centres at x = 290 and x = 790. Each handler records its
    // button's name, which shows who was clicked, how often and in what order.
    ButtonTest()
    {
        GameObject& canvas = MakeCanvas("Canvas");
        panel = &MakeBox(canvas, "Panel", {0, 0}, {1000, 400});
        group = &panel->AddComponent<engine::UiGroup>();
        left = &MakeImage(*panel, "Left", {-250, 0}, {300, 120});
        right = &MakeImage(*panel, "Right", {250, 0}, {300, 120});
        MakeImage(*left, "Caption", {0, 0}, {200, 60});
        leftButton = &left->AddComponent<engine::Button>();
        rightButton = &right->AddComponent<engine::Button>();
        leftButton->OnClick().Add([this] { calls.Add("Left"); });
        rightButton->OnClick().Add([this] { calls.Add("Right"); });
    }

    static constexpr glm::vec2 kLeft{290.0f, 960.0f};
    static constexpr glm::vec2 kRight{790.0f, 960.0f};
    static constexpr glm::vec2 kLeftCaption{290.0f, 970.0f};
    // Outside the panel, which covers y from 760 to 1160.
    static constexpr glm::vec2 kNowhere{540.0f, 1500.0f};

    // These point at objects that live in the scene; the fixture does not own them.
    GameObject* panel = nullptr;
    engine::UiGroup* group = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    engine::Button* leftButton = nullptr;
    engine::Button* rightButton = nullptr;
    test::CallRecorder calls;
};

TEST_F(ButtonTest, AClickIsAPressAndAReleaseOnTheSameButton)
{
    struct Case {
        const char* what;
        glm::vec2 press;
        std::vector<glm::vec2> drags;
        glm::vec2 release;
        std::vector<std::string> clicked;
    };
    // A click needs the press and the release to resolve to the same button. What the pointer
    // passes over in between does not matter, so dragging across the right button neither cancels
    // the left one's press nor takes it over.
    const std::vector<Case> cases = {
        {"press and release on it", kLeft, {}, kLeft, {"Left"}},
        {"release on its child", kLeft, {}, kLeftCaption, {"Left"}},
        {"press on its child", kLeftCaption, {}, kLeft, {"Left"}},
        {"out and back while held", kLeft, {kNowhere, kRight}, kLeft, {"Left"}},
        {"release on another button", kLeft, {}, kRight, {}},
        {"release off the buttons", kLeft, {}, kNowhere, {}},
        {"press off the buttons", kNowhere, {}, kRight, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one recorder, so clicks from the previous case must go first.
        calls.Clear();
        Press(c.press);
        for (glm::vec2 at : c.drags) {
            Drag(at);
        }
        EXPECT_TRUE(calls.Calls().empty()) << "a press alone clicks nothing";
        Release(c.release);
        EXPECT_EQ(calls.Calls(), c.clicked);
    }
}

TEST_F(ButtonTest, PressAndReleaseInOneFrameClicks)
{
    // One pointer sample carries both the press and the release, so the click has to come out of
    // the single frame stepped below.
    pointer.next = {true, false, true, kRight};
    context.Step(1);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Right"}));
}

TEST_F(ButtonTest, ANonInteractableButtonDoesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> disable;
    };
    const std::vector<Case> cases = {
        {"own flag", [this] { leftButton->SetInteractable(false); }},
        {"parent group", [this] { group->SetInteractable(false); }},
        {"component disabled", [this] { leftButton->SetEnabled(false); }},
        {"object inactive", [this] { left->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes whatever the previous case switched off, so that each case tests one cause alone.
        // This must come before c.disable().
        leftButton->SetInteractable(true);
        leftButton->SetEnabled(true);
        group->SetInteractable(true);
        left->SetActive(true);
        c.disable();
        calls.Clear();
        Tap(kLeft);
        // A scripted click obeys the same conditions as a tap and reports the refusal through its
        // result.
        EXPECT_FALSE(ui.Click(*left));
        EXPECT_TRUE(calls.Calls().empty());
        // The other button is unaffected unless the whole group is off.
        Tap(kRight);
        EXPECT_EQ(calls.Calls().size(), group->Interactable() ? 1u : 0u);
    }
}

TEST_F(ButtonTest, ButtonTurnedOffWhilePressedDoesNotClick)
{
    Press(kLeft);
    group->SetInteractable(false);
    // Gives the held button an update while its group is off. The group is on again before the
    // release, so the press has to be dropped here; a check made only at the release would let the
    // click through.
    Drag(kLeft);
    group->SetInteractable(true);
    Release(kLeft);
    EXPECT_TRUE(calls.Calls().empty());
}

TEST_F(ButtonTest, ScriptedClickByPath)
{
    test::LogCapture log;
    EXPECT_TRUE(ui.Click("Canvas/Panel/Right"));
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Right"}));
    EXPECT_FALSE(ui.Click("Canvas/Panel/Missing"));
    // A path that finds nothing is logged by name as well as returning false.
    EXPECT_TRUE(log.Contains("Canvas/Panel/Missing"));
    // An object without a control clicks nothing.
    EXPECT_FALSE(ui.Click("Canvas/Panel"));
    EXPECT_EQ(calls.Calls().size(), 1u);
}

TEST_F(ButtonTest, ButtonDestroyedByItsOwnClickIsSafe)
{
    // Runs after the recording handler added by the fixture, so the click is recorded once and the
    // button then destroys its own object while its callbacks are being called.
    leftButton->OnClick().Add([this] { engine::Destroy(*left); });
    Tap(kLeft);
    // Destruction is completed by stepping a frame; only then is the path expected to find
    // nothing.
    context.Step(1);
    EXPECT_EQ(scene->Find("Canvas/Panel/Left"), nullptr);
    // The place where the button was no longer clicks anything, so the record keeps its single
    // entry.
    Tap(kLeft);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Left"}));
}

TEST_F(ControlTest, ToggleFlipsOnClickAndShowsItsGraphic)
{
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& toggleObject = MakeImage(canvas, "Switch", {0, 0}, {200, 100});
    GameObject& knob = MakeImage(toggleObject, "Knob", {0, 0}, {80, 80});
    auto& toggle = toggleObject.AddComponent<engine::Toggle>();
    toggle.SetGraphic(knob.GetComponent<engine::Graphic>());
    std::vector<bool> values;
    toggle.OnValueChanged().Add([&](bool on) { values.push_back(on); });
    // Attaching the graphic already brings it in line with the toggle, which starts off, before
    // any click.
    EXPECT_FALSE(knob.GetComponent<engine::Graphic>()->Enabled());

    Tap(kCentre);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(knob.GetComponent<engine::Graphic>()->Enabled());
    EXPECT_TRUE(ui.Click(toggleObject));
    EXPECT_FALSE(toggle.IsOn());
    toggle.SetIsOn(false); // no change, no call
    toggle.SetIsOnWithoutNotify(true);
    // Only the tap and the scripted click are reported. Setting the value it already has and
    // setting it without notification both stay silent.
    EXPECT_EQ(values, (std::vector<bool>{true, false}));

    toggle.SetInteractable(false);
    Tap(kCentre);
    // The silent set above left the toggle on, so a tap that got through would show here as off.
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(ControlTest, SliderFollowsADrag)
{
    GameObject& canvas = MakeCanvas("Canvas");
    // 800 wide, centred: from x = 140 to x = 940.
    GameObject& sliderObject = MakeImage(canvas, "Slider", {0, 0}, {800, 60});
    GameObject& fill = scene->CreateObject("Fill", &sliderObject.transform());
    auto& fillRect = fill.AddComponent<engine::RectTransform>();
    // Starts as wide as the slider. The slider then moves the right anchor to its normalised
    // value, so 7.5 of 10 gives an AnchorMax().x of 0.75.
    fillRect.SetStretch();
    GameObject& handle = MakeImage(sliderObject, "Handle", {0, 0}, {40, 80});
    auto& slider = sliderObject.AddComponent<engine::Slider>();
    slider.SetRange(0.0f, 10.0f);
    slider.SetFillRect(&fillRect);
    slider.SetHandleRect(handle.GetComponent<engine::RectTransform>());
    std::vector<float> values;
    slider.OnValueChanged().Add([&](float value) { values.push_back(value); });

    // The value comes from the position across the slider: (340 - 140) / 800 = 0.25, times the
    // range of 10, is 2.5. The press itself sets it, without waiting for a drag.
    Press({340.0f, 960.0f}); // a quarter across
    EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
    EXPECT_TRUE(slider.IsDragging());
    Drag({740.0f, 1400.0f}); // three quarters across, well above the slider: still dragging
    EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
    EXPECT_FLOAT_EQ(fillRect.AnchorMax().x, 0.75f);
    // The handle is centred at the value's position: 140 + 0.75 * 800 = 740.
    EXPECT_FLOAT_EQ(handle.GetComponent<engine::RectTransform>()->Space().rect.Center().x, 740.0f);
    Drag({2000.0f, 960.0f}); // past the end: clamped
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
    Release({2000.0f, 960.0f});
    EXPECT_FALSE(slider.IsDragging());
    Drag({140.0f, 960.0f}); // held after the release without a press: nothing
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10.0f}));

    // Whole numbers snap, and only changes are reported.
    values.clear();
    // The value is already 10, a whole number, so switching this on reports no change.
    slider.SetWholeNumbers(true);
    Press({350.0f, 960.0f}); // 2.625 -> 3
    Drag({355.0f, 960.0f});  // 2.6875 -> 3, no change
    Release({355.0f, 960.0f});
    EXPECT_EQ(values, (std::vector<float>{10.0f - 7.0f}));

    // A press beside the slider does not move it; a non-interactable slider ignores drags.
    Press({100.0f, 960.0f});
    // x = 100 lies left of the slider's edge at 140, so no drag begins and the value stays at 3.
    Release({100.0f, 960.0f});
    slider.SetInteractable(false);
    // The right end would give 10 if the slider still took input.
    Press({940.0f, 960.0f});
    Release({940.0f, 960.0f});
    EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
}

TEST(SliderValues, RangeEdges)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    // There is no canvas or RectTransform here: setting and reading values must work without any
    // layout.
    auto& slider = scene.CreateObject("Slider").AddComponent<engine::Slider>();
    slider.SetRange(5.0f, 5.0f);
    slider.SetValue(100.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 5.0f);
    // With equal ends the normalised value would be zero divided by zero, so it is defined as 0.
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.0f);
    slider.SetRange(10.0f, 0.0f); // reversed: runs right to left
    slider.SetNormalizedValue(0.25f);
    // Interpolates from the first end to the second: 10 + 0.25 * (0 - 10) = 7.5.
    EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
    slider.SetValue(std::numeric_limits<float>::quiet_NaN());
    // NaN is ignored and the previous value stays. It compares false with everything, so ordinary
    // clamping could let it through.
    EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
    slider.SetRange(0.2f, 0.8f);
    slider.SetWholeNumbers(true);
    // No whole number lies between 0.2 and 0.8. Rounding gives 0 or 1, both outside, so staying
    // within the range has to win over snapping.
    EXPECT_GE(slider.Value(), 0.2f);
    EXPECT_LE(slider.Value(), 0.8f);
}

} // namespace
