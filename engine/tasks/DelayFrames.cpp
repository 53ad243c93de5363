/*
 * Suspends a task until a given frame number or a token's cancellation, whichever wakes it first.
 * A negative count, a count of 0 and a cancelled token skip the suspension, and await_resume()
 * decides between returning and throwing.
 */
#include "engine/tasks/DelayFrames.h"

#include <stdexcept>
#include <string>

#include "engine/loop/Clock.h"
#include "engine/tasks/OperationCancelledError.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

FrameDelayAwaiter::FrameDelayAwaiter(std::int64_t frames, const CancellationToken& token)
    : _frames(frames), _token(token)
{
    // Stored rather than thrown, so the failure appears at the co_await and Suspend() never sees a
    // negative count.
    if (frames < 0) {
        _error = std::make_exception_ptr(
            std::invalid_argument("DelayFrames: the frame count must be 0 or more, got " + std::to_string(frames)));
    }
}

bool FrameDelayAwaiter::Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self)
{
    if (!scheduler) {
        _error = detail::NoSchedulerError();
        return false;
    }
    const TaskScheduler::WaitId id = scheduler->Park(self);
    // The target is absolute: 3 frames asked for in frame 100 wake the task at frame 103.
    scheduler->WakeAtFrame(id, scheduler->GetClock().frameCount + _frames);
    _registration = _token.Register(scheduler->WakerFor(id));
    return true;
}

void FrameDelayAwaiter::await_resume()
{
    // Done before anything can throw, so the token keeps no callback for a finished wait.
    _registration.Reset();
    if (_error) {
        std::rethrow_exception(_error);
    }
    _token.ThrowIfCancellationRequested();
}

FrameDelayAwaiter DelayFrames(std::int64_t frames) { return FrameDelayAwaiter(frames, CancellationToken()); }

FrameDelayAwaiter DelayFrames(std::int64_t frames, const CancellationToken& token)
{
    return FrameDelayAwaiter(frames, token);
}

// The count is 1 because 0 would be ready at once and give no other task a turn.
FrameDelayAwaiter Yield() { return FrameDelayAwaiter(1, CancellationToken()); }

FrameDelayAwaiter Yield(const CancellationToken& token) { return FrameDelayAwaiter(1, token); }

} // namespace engine
