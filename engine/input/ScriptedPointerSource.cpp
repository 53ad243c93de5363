#include "engine/input/ScriptedPointerSource.h"

namespace engine {

ScriptedPointerSource::ScriptedPointerSource(std::vector<ReplayEvent> events, ToScreen toScreen, OnClick onClick)
    : _events(std::move(events)), _toScreen(std::move(toScreen)), _onClick(std::move(onClick))
{
}

PointerState ScriptedPointerSource::Poll(std::int64_t frame)
{
    PointerState state;
    state.held = _held;
    state.position = _position;
    // Frames the replay skipped past (a frame limit, a late start) are played at once, in order.
    while (_next < _events.size() && _events[_next].frame <= frame) {
        const ReplayEvent& event = _events[_next++];
        if (event.kind == ReplayEvent::Kind::Click) {
            if (_onClick) {
                _onClick(event.path);
            }
            continue;
        }
        const glm::vec2 position = event.world ? (_toScreen ? _toScreen(event.point) : event.point) : event.point;
        state.position = position;
        switch (event.kind) {
        case ReplayEvent::Kind::PointerDown:
            // A press while already down counts as a release and a new press in one frame.
            state.released = state.released || _held;
            state.pressed = true;
            state.held = true;
            break;
        case ReplayEvent::Kind::PointerHeld:
            state.held = true;
            break;
        case ReplayEvent::Kind::PointerUp:
            if (state.held || _held) {
                state.released = true;
            }
            state.held = false;
            break;
        case ReplayEvent::Kind::Click:
            break;
        }
    }
    _held = state.held;
    _position = state.position;
    return state;
}

} // namespace engine
