#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// The drawable area of the process in pixels: the window's drawable size in window mode, the
/// offscreen target in offscreen mode, 1080x1920 (the reference portrait size) headless. Cameras
/// without a target texture and the UI canvas use it. Set by the platform layer.
class Screen {
public:
    static constexpr int kReferenceWidth = 1080;
    static constexpr int kReferenceHeight = 1920;

    static int Width();
    static int Height();
    static glm::vec2 Size();
    /// Sets the drawable size; values below 1 are raised to 1.
    static void SetSize(int width, int height);
    /// How far the screen's safe area (clear of notches, rounded corners, a home bar) lies inside
    /// each edge, in pixels: `low` at the left and bottom, `high` at the right and top. Zero
    /// unless the platform reports it (a page reads the browser's); negative values count as 0.
    static void SetSafeInsets(glm::vec2 low, glm::vec2 high);
    static glm::vec2 SafeInsetLow();
    static glm::vec2 SafeInsetHigh();
    /// Back to the headless default (1080x1920, no reported safe insets).
    static void Reset();
};

} // namespace engine
