#pragma once

#include <deque>
#include <functional>

#include "engine/rx/PendingTimer.h"

namespace engine {
class Engine;
}

namespace engine::rx::detail {

/// The timers of one delayed subscription: each posted delivery runs a fixed time later on the
/// engine's timer queue, in the order posted. CancelAll drops every delivery not yet run.
class DelayLine {
public:
    /// Binds the line to the current engine. Returns false, with an error logged naming `what`,
    /// when there is no engine or the delay is not a number.
    bool Bind(double seconds, bool unscaled, const char* what);
    /// Runs `delivery` once the delay has passed (never in the current frame).
    void Post(std::function<void()> delivery);
    /// Cancels every delivery that has not run yet.
    void CancelAll();

private:
    Engine* _engine = nullptr;
    double _seconds = 0.0;
    bool _unscaled = false;
    std::deque<PendingTimer> _pending;
};

} // namespace engine::rx::detail
