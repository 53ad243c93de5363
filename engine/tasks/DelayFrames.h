#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/TaskPromiseBase.h"

namespace engine {

/// The awaitable of DelayFrames() and Yield(): resumes the task in the task phase `frames` frames
/// after the current one (from outside a frame: counted from the next frame as 1). Observes a token.
class FrameDelayAwaiter {
public:
    FrameDelayAwaiter(std::int64_t frames, const CancellationToken& token);
    FrameDelayAwaiter(FrameDelayAwaiter&&) = default;
    FrameDelayAwaiter& operator=(FrameDelayAwaiter&&) = delete;

    bool await_ready() const noexcept { return _error || _frames == 0 || _token.IsCancellationRequested(); }
    template <detail::TaskPromiseType P>
    bool await_suspend(std::coroutine_handle<P> self)
    {
        return Suspend(detail::ParkingScheduler(self.promise()), self);
    }
    void await_resume();

private:
    bool Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self);

    std::int64_t _frames;
    CancellationToken _token;
    std::exception_ptr _error;
    CancellationRegistration _registration;
};

/// Waits `frames` frames (0: no wait). A negative count fails the task with std::invalid_argument.
FrameDelayAwaiter DelayFrames(std::int64_t frames);
FrameDelayAwaiter DelayFrames(std::int64_t frames, const CancellationToken& token);
/// Waits until the next frame's task phase.
FrameDelayAwaiter Yield();
FrameDelayAwaiter Yield(const CancellationToken& token);

} // namespace engine
