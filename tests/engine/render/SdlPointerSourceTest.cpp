/*
 * Checks how SDL mouse and touch events turn into one pointer state per frame. The tests build
 * events by hand, pass them to HandleEvent without a window or event queue, then call Poll with a
 * rising frame number and look at the pressed, held and released flags and the position. Mouse
 * events carry window coordinates and finger events carry fractions of the window, both from the
 * top left, while the polled position is in drawable pixels from the bottom left.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/SdlPointerSource.h"

namespace {

using engine::SdlPointerSource;

// `which` tells a real mouse from the one SDL synthesises for touches, which carries
// SDL_TOUCH_MOUSEID.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// x and y are fractions from 0 to 1, as SDL reports touches, not pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// A window of 540x960 on a drawable of 1080x1920 (high DPI): window (100, 60) from the top left is
// drawable (200, 1920 - 120) from the bottom left.
TEST(SdlPointerSourceTest, MousePressHoldReleaseInDrawablePixels)
{
    SdlPointerSource pointer;
    pointer.SetMetrics(540, 960, 1080, 1920);
    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 60));
    engine::PointerState state = pointer.Poll(1);
    EXPECT_TRUE(state.pressed && state.held && !state.released);
    EXPECT_EQ(state.position, glm::vec2(200, 1800));

    pointer.HandleEvent(MouseMotion(110, 70));
    state = pointer.Poll(2);
    EXPECT_TRUE(!state.pressed && state.held && !state.released);
    // Both axes double: 110 * 2 = 220, and 1920 - 70 * 2 = 1780.
    EXPECT_EQ(state.position, glm::vec2(220, 1780));

    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 120, 80));
    state = pointer.Poll(3);
    EXPECT_TRUE(!state.pressed && !state.held && state.released);
    // The release brings its own position, (120, 80) in the window, with no motion event before
    // it.
    EXPECT_EQ(state.position, glm::vec2(240, 1760));

    // With no new event, the release flag has lasted for one poll only.
    state = pointer.Poll(4);
    EXPECT_TRUE(!state.pressed && !state.held && !state.released);
}

TEST(SdlPointerSourceTest, TapBetweenTwoFramesIsSeenOnTwoFrames)
{
    SdlPointerSource pointer;
    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 12, 10));
    // Both events arrived before this poll, yet the release waits for the next one, so a quick tap
    // still shows a held frame.
    engine::PointerState state = pointer.Poll(1);
    EXPECT_TRUE(state.pressed && state.held && !state.released);
    state = pointer.Poll(2);
    EXPECT_TRUE(!state.pressed && !state.held && state.released);
    // SetMetrics was not called, so the default metrics apply: x stays 12 and y becomes 1920 - 10
    // = 1910.
    EXPECT_EQ(state.position, glm::vec2(12, 1910));
}

TEST(SdlPointerSourceTest, TouchUsesTheFirstFingerOnlyAndIgnoresSyntheticMouse)
{
    SdlPointerSource pointer;
    pointer.SetMetrics(1080, 1920, 1080, 1920);
    pointer.HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    // What SDL makes of the same touch for mouse users, and a second finger: both ignored.
    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 270, 1440, SDL_TOUCH_MOUSEID));
    pointer.HandleEvent(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
    engine::PointerState state = pointer.Poll(1);
    EXPECT_TRUE(state.pressed && state.held);
    // 0.25 * 1080 = 270, and 0.75 * 1920 = 1440 from the top, which is 1920 - 1440 = 480 from the
    // bottom.
    EXPECT_EQ(state.position, glm::vec2(270, 480));

    pointer.HandleEvent(Finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f));
    pointer.HandleEvent(Finger(SDL_FINGERUP, 8, 0.5f, 0.5f));
    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 270, 1440, SDL_TOUCH_MOUSEID));
    state = pointer.Poll(2);
    EXPECT_TRUE(!state.pressed && state.held && !state.released);
    // Following finger 8 would have moved the pointer to (540, 960), and either release would have
    // ended the press.
    EXPECT_EQ(state.position, glm::vec2(270, 480));

    pointer.HandleEvent(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    state = pointer.Poll(3);
    EXPECT_TRUE(state.released && !state.held);
    EXPECT_EQ(state.position, glm::vec2(540, 960));
}

TEST(SdlPointerSourceTest, CancelEndsAPressAsARelease)
{
    SdlPointerSource pointer;
    pointer.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    EXPECT_TRUE(pointer.Poll(1).pressed);
    // No SDL event ends this press; the release shows up at the next poll.
    pointer.Cancel();
    const engine::PointerState state = pointer.Poll(2);
    EXPECT_TRUE(state.released && !state.held);
    // The finger's own late release changes nothing.
    pointer.HandleEvent(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
    EXPECT_FALSE(pointer.Poll(3).released);
}

TEST(SdlPointerSourceTest, OtherMouseButtonsAreIgnored)
{
    SdlPointerSource pointer;
    pointer.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT));
    // The position is left unchecked, as the test covers only the press.
    EXPECT_FALSE(pointer.Poll(1).pressed);
}

} // namespace
