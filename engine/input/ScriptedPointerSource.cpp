/*
 * Plays a frame-sorted event list back as pointer states. Poll walks an index forward over the
 * events that are due and carries the held flag and position over to the next call, while Append
 * trims the played part and merges new events in. Frame numbers are expected to rise from poll to
 * poll, since played events are not revisited.
 */
#include "engine/input/ScriptedPointerSource.h"

#include <algorithm>

namespace engine {

ScriptedPointerSource::ScriptedPointerSource(std::vector<ReplayEvent> events, ToScreen toScreen, OnClick onClick)
    : _events(std::move(events)), _toScreen(std::move(toScreen)), _onClick(std::move(onClick))
{
}

void ScriptedPointerSource::Append(const std::vector<ReplayEvent>& events)
{
    // Played events must go before the sort; otherwise they could mix with pending ones and the
    // index would no longer separate the two.
    _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(_next));
    _next = 0;
    _events.insert(_events.end(), events.begin(), events.end());
    std::stable_sort(_events.begin(), _events.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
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
        // Without a converter, a world point is used unchanged as the position.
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
            // A release with nothing held reports no edge. A press and release due in one poll set
            // both edges and leave held false.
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
