#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Pointer.h"
#include "engine/input/ReplayScript.h"

namespace engine {

/// The pointer of a replay: pointer events by frame replace the real pointer. Between events the
/// pointer keeps its state (held stays held where it was). World points are converted to pixels
/// through `toScreen` (the main camera's world-to-screen) when their frame comes; clicks go to
/// `onClick` with the object path, in the same first phase of the frame.
class ScriptedPointerSource : public IPointerSource {
public:
    using ToScreen = std::function<glm::vec2(glm::vec2 world)>;
    using OnClick = std::function<void(const std::string& path)>;

    explicit ScriptedPointerSource(std::vector<ReplayEvent> events, ToScreen toScreen = {}, OnClick onClick = {});

    PointerState Poll(std::int64_t frame) override;

    /// Adds events while the replay runs (a driver that reacts to the game). They join the events
    /// not yet played in frame order; events of the same frame keep their order, those given
    /// earlier first. An event whose frame has passed plays at the next poll. Events already
    /// played are let go, so a long run does not keep them.
    void Append(const std::vector<ReplayEvent>& events);

    void SetToScreen(ToScreen toScreen) { _toScreen = std::move(toScreen); }
    void SetOnClick(OnClick onClick) { _onClick = std::move(onClick); }
    /// True once every event has been played.
    bool Finished() const { return _next >= _events.size(); }
    /// The last frame that has an event (-1 for none).
    std::int64_t LastEventFrame() const { return _events.empty() ? -1 : _events.back().frame; }

private:
    std::vector<ReplayEvent> _events;
    std::size_t _next = 0;
    ToScreen _toScreen;
    OnClick _onClick;
    bool _held = false;
    glm::vec2 _position{0.0f};
};

} // namespace engine
