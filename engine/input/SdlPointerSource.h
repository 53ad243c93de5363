#pragma once

#include <cstdint>
#include <deque>

#include <glm/vec2.hpp>

#include "engine/input/Pointer.h"

union SDL_Event;

namespace engine {

/// The primary pointer from SDL: the left mouse button, or the first finger on a touch screen
/// (other fingers are ignored until it lifts; SDL's mouse events synthesised from touch are
/// ignored, so a tap is one press). Positions are drawable pixels with the origin at the bottom
/// left. Events are fed by the platform's event pump; each Poll reports at most one press and one
/// release, in order, so a tap that starts and ends between two frames still gives a frame with
/// the pointer down and a later one with it up.
class SdlPointerSource : public IPointerSource {
public:
    /// Window size in window coordinates and drawable size in pixels (they differ on high-DPI
    /// screens). Defaults to the reference 1080x1920 for both.
    void SetMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    /// Takes a mouse or touch event; returns whether it was one.
    bool HandleEvent(const SDL_Event& event);
    /// Ends a press in progress as a release (touch cancelled, focus lost).
    void Cancel();

    PointerState Poll(std::int64_t frame) override;

    /// Window coordinates (origin top left) to drawable pixels (origin bottom left).
    glm::vec2 WindowToDrawable(float x, float y) const;

private:
    enum class Kind { Down, Move, Up };
    struct Change {
        Kind kind;
        glm::vec2 position;
    };
    void Push(Kind kind, glm::vec2 position);

    std::deque<Change> _changes;
    bool _held = false;
    glm::vec2 _position{0.0f};
    // The touch finger that is the pointer (-1: none), and whether the mouse button is.
    std::int64_t _finger = -1;
    bool _mouseDown = false;
    int _windowWidth = 1080;
    int _windowHeight = 1920;
    int _drawableWidth = 1080;
    int _drawableHeight = 1920;
};

} // namespace engine
