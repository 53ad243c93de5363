#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"

namespace engine::rx {

/// A one-shot stream: once `seconds` have passed after Subscribe (scaled time unless `unscaled`),
/// it delivers Unit and completes. It never fires in the frame it was subscribed in, so 0 fires on
/// the next frame; at time scale 0 a scaled timer stands still. Disposing cancels it. Each
/// subscriber gets its own timer, on the engine current at Subscribe.
Observable<Unit> Timer(double seconds, bool unscaled = false);

/// Timer in milliseconds.
Observable<Unit> TimerMs(double milliseconds, bool unscaled = false);

} // namespace engine::rx
