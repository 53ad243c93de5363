#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/ScriptedPointerSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiSystem.h"
#include "game/input/InputSandbox.h"
#include "tests/game/input/InputTestScene.h"

namespace {

using inputtest::Down;
using inputtest::Held;
using inputtest::Up;

// The developer scene runs the real wiring: a press on its button leaves it in Ready, a press
// beside it starts play without a start tap, and the finger shows while held.
TEST(InputSandboxTest, ButtonPressKeepsReadyAndAPressBesideItPlays)
{
    engine::UiScreen::Reset();
    test::SceneTestContext context;
    engine::UiSystem ui(context.engine);
    PEL::Presenter::RegisterInputSandbox(context.Scenes());
    context.Scenes().LoadSceneNow(std::string(PEL::Presenter::kInputSandboxSceneName));
    engine::ScriptedPointerSource pointer(
        {Down(2, 540, 220), Up(3, 540, 220), Down(5, 300, 700), Held(6, 320, 720), Up(8, 320, 720)});
    context.engine.SetPointerSource(&pointer);

    engine::GameObject* readoutObject = context.Scenes().FindObject("Canvas/Readout");
    engine::GameObject* sprite = context.Scenes().FindObject("Finger/FingerSprite");
    ASSERT_TRUE(readoutObject && sprite);
    const engine::Label* readout = readoutObject->GetComponent<engine::Label>();
    const engine::SpriteRenderer* finger = sprite->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(readout && finger);

    context.Step(5);  // frames 0 to 4
    EXPECT_EQ(readout->Text().rfind("Phase: Ready\n", 0), 0u) << readout->Text();
    context.Step(2);  // frames 5 and 6
    EXPECT_EQ(readout->Text(), "Phase: Playing\nstart 0   move 1   finish 0\nlast tap 320, 720");
    EXPECT_TRUE(finger->Enabled());
    context.Step(2);  // frames 7 and 8
    EXPECT_EQ(readout->Text(), "Phase: Playing\nstart 0   move 2   finish 1\nlast tap 320, 720");
    EXPECT_FALSE(finger->Enabled());
    context.engine.SetPointerSource(nullptr);
    engine::UiScreen::Reset();
}

} // namespace
