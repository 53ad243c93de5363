#pragma once

#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace PEL::Presenter {

/// Why the drawer turned the player's pointer down.
enum class StrokeRefusalReason {
    /// A press over an NG area: no stroke starts there.
    NgArea,
    /// The stroke was carried onto an NG area: it pauses until the pointer leaves it.
    NgAreaPause,
    /// A paused stroke cannot resume: the straight line back to the pointer runs into the ground.
    GroundStop,
    /// A press after the stage's one stroke is finished.
    SecondStroke,
};

/// One refusal, as the drawer tells it: once per press, pause or blocked resume, never every frame.
struct StrokeRefusal {
    StrokeRefusalReason reason = StrokeRefusalReason::NgArea;
    /// Where the pointer was, in drawable pixels (origin bottom-left).
    glm::vec2 screen{0.0f};
    /// The same point on the drawing plane.
    glm::vec3 world{0.0f};
    /// The NG area under the pointer (NgArea, NgAreaPause); empty for the other reasons.
    engine::Handle<engine::GameObject> area;
};

/// "ngArea", "ngAreaPause", "groundStop", "secondStroke": the value of the events file's
/// "refusal" lines.
std::string_view StrokeRefusalName(StrokeRefusalReason reason);

} // namespace PEL::Presenter
