#pragma once

#include <glm/vec3.hpp>

#include "engine/rx/Observable.h"

namespace PEL::Domain {

/// The taps of the playing phase. Each value is the pointer's screen position in pixels (origin
/// bottom left), with z = 0.
class ITap {
public:
    virtual ~ITap() = default;

    /// A press, on the frame the pointer went down.
    virtual engine::rx::Observable<glm::vec3> ObservableStartTap() const = 0;
    /// Every frame the pointer is held, the press frame included.
    virtual engine::rx::Observable<glm::vec3> ObservableMoveTap() const = 0;
    /// A release, on the frame the pointer went up.
    virtual engine::rx::Observable<glm::vec3> ObservableFinishTap() const = 0;
};

} // namespace PEL::Domain
