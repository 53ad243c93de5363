#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"

namespace GPM {

/// Delayed signals for one target phase: enter when it is written, exit when another is.
class IGamePhaseTrigger {
public:
    virtual ~IGamePhaseTrigger() = default;
    virtual engine::rx::Observable<engine::rx::Unit> ObservableEnter() = 0;
    virtual engine::rx::Observable<engine::rx::Unit> ObservableExit() = 0;
};

} // namespace GPM
