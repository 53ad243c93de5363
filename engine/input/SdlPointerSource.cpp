/*
 * Queues mouse and touch events as pointer changes and replays them to the frame loop through
 * Poll. HandleEvent and Cancel track which device owns the press at the moment events arrive,
 * while the held flag and position move only when Poll consumes the queue, so the two can differ
 * between frames. Metrics should be set before events come in, because positions are converted to
 * pixels as they are queued.
 */
#include "engine/input/SdlPointerSource.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

void SdlPointerSource::SetMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight)
{
    // At least 1 in each dimension, so a window reported as zero-sized cannot cause a division by
    // zero.
    _windowWidth = std::max(1, windowWidth);
    _windowHeight = std::max(1, windowHeight);
    _drawableWidth = std::max(1, drawableWidth);
    _drawableHeight = std::max(1, drawableHeight);
}

glm::vec2 SdlPointerSource::WindowToDrawable(float x, float y) const
{
    const float sx = static_cast<float>(_drawableWidth) / static_cast<float>(_windowWidth);
    const float sy = static_cast<float>(_drawableHeight) / static_cast<float>(_windowHeight);
    // Scales, then flips y. With a 1080x1920 window and a 2160x3840 drawable, (100, 200) becomes
    // (200, 3440).
    return {x * sx, static_cast<float>(_drawableHeight) - y * sy};
}

void SdlPointerSource::Push(Kind kind, glm::vec2 position) { _changes.push_back({kind, position}); }

bool SdlPointerSource::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touch already arrives as finger events.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return true;
        }
        const glm::vec2 at = WindowToDrawable(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // A press is taken only while neither device owns the pointer; the release of an
            // ignored press is then dropped by the matching check below.
            if (_finger < 0 && !_mouseDown) {
                _mouseDown = true;
                Push(Kind::Down, at);
            }
        } else if (_mouseDown) {
            _mouseDown = false;
            Push(Kind::Up, at);
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        // Moves are queued with the button up as well, so the position follows a hovering mouse.
        if (_finger < 0) {
            Push(Kind::Move, WindowToDrawable(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        }
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touch positions are fractions of the window.
        const glm::vec2 at = WindowToDrawable(event.tfinger.x * static_cast<float>(_windowWidth),
                                              event.tfinger.y * static_cast<float>(_windowHeight));
        const std::int64_t finger = static_cast<std::int64_t>(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) {
            if (_finger < 0 && !_mouseDown) {
                _finger = finger;
                Push(Kind::Down, at);
            }
        } else if (finger == _finger) {
            if (event.type == SDL_FINGERUP) {
                _finger = -1;
                Push(Kind::Up, at);
            } else {
                Push(Kind::Move, at);
            }
        }
        return true;
    }
    default: return false;
    }
}

void SdlPointerSource::Cancel()
{
    if (_finger >= 0 || _mouseDown) {
        _finger = -1;
        _mouseDown = false;
        // The release lands at the newest queued position, as the stored one lags until the queue
        // is polled.
        glm::vec2 at = _position;
        for (const Change& change : _changes) {
            at = change.position;
        }
        Push(Kind::Up, at);
    }
}

PointerState SdlPointerSource::Poll(std::int64_t frame)
{
    (void)frame;
    PointerState state;
    // Apply changes in order, stopping before a second edge: a press and a release that came
    // between the same two frames are reported on consecutive frames.
    while (!_changes.empty()) {
        const Change change = _changes.front();
        if (change.kind == Kind::Down) {
            // A repeated press is dropped whole, so its position is not applied either.
            if (_held) {
                _changes.pop_front();
                continue;
            }
            // Stopping leaves the change at the front for the next poll. A queued down, up, down
            // therefore gives a press, a release and a press over three polls.
            if (state.pressed || state.released) {
                break;
            }
            _held = true;
            state.pressed = true;
        } else if (change.kind == Kind::Up) {
            if (!_held) {
                _changes.pop_front();
                continue;
            }
            if (state.pressed) {
                break;
            }
            _held = false;
            state.released = true;
        }
        // Moves with no edge between them collapse into the last position, while those behind a
        // waiting edge wait with it.
        _position = change.position;
        _changes.pop_front();
    }
    state.held = _held;
    state.position = _position;
    return state;
}

} // namespace engine
