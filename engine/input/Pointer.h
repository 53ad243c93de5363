#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace engine {

/// The primary pointer as one frame sees it. Positions are pixels of the drawable area with the
/// origin at the bottom left.
struct PointerState {
    /// Went down this frame.
    bool pressed = false;
    /// Is down (true on the frame it went down, false on the frame it went up).
    bool held = false;
    /// Went up this frame (a cancelled touch ends this way too).
    bool released = false;
    glm::vec2 position{0.0f};
};

/// Where the pointer comes from: the SDL mouse and touch, or a scripted replay.
class IPointerSource {
public:
    virtual ~IPointerSource() = default;
    /// The pointer for frame `frame`, read once in the first phase of the frame.
    virtual PointerState Poll(std::int64_t frame) = 0;
};

} // namespace engine
