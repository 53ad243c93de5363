#pragma once

#include <cstdint>

#include "engine/rx/Observable.h"

namespace engine::rx {

/// The every-frame stream: delivers the frame number once a frame, after the every-frame hooks
/// (see the frame order). A subscription made during a frame first fires on the next one. Bound
/// to the engine current at Subscribe; it never completes.
Observable<std::int64_t> EveryUpdate();

} // namespace engine::rx
