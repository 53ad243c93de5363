#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"

namespace Core::Domain {

/// The screen-cover fade requests: a stream for fading the cover in and one for fading it out.
class ISceneFade {
public:
    virtual ~ISceneFade() = default;
    virtual engine::rx::Observable<engine::rx::Unit> ObservableFadeIn() const = 0;
    virtual engine::rx::Observable<engine::rx::Unit> ObservableFadeOut() const = 0;
};

} // namespace Core::Domain
