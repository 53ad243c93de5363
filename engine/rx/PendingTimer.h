#pragma once

#include <functional>
#include <memory>

#include "engine/loop/TimerQueue.h"

namespace engine {
class Engine;
}

namespace engine::rx {

/// One timer on an engine's TimerQueue, cancellable at any time: before it fires, while it fires,
/// after it fired, or after the engine itself went away (then Cancel does nothing). The callback
/// is released when the timer fires or is cancelled.
class PendingTimer {
public:
    PendingTimer() = default;

    /// Sets a timer of `seconds` (scaled time unless `unscaled`) on `engine`. Like every engine
    /// timer it never fires in the frame it was set in, so 0 s fires on the next frame.
    static PendingTimer Start(Engine& engine, double seconds, bool unscaled, std::function<void()> callback);

    /// Cancels it if it has not fired; harmless otherwise.
    void Cancel();
    /// True until it has fired or been cancelled (or its engine went away).
    bool IsPending() const;

private:
    Engine* _engine = nullptr;
    TimerQueue::TimerId _id = 0;
    /// Lives exactly as long as the queued callback: expired means there is nothing to cancel
    /// (and the engine may be gone).
    std::weak_ptr<void> _queued;
};

} // namespace engine::rx
