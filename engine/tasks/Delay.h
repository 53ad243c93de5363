#pragma once

#include <coroutine>
#include <exception>

#include "engine/loop/TimerQueue.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/TaskPromiseBase.h"

namespace engine {

/// Which clock a delay counts.
enum class DelayTime {
    /// Scaled game time: stands still at time scale 0.
    Scaled,
    /// Unscaled time: goes on at time scale 0.
    Unscaled,
};

/// The awaitable of Delay(): a one-shot timer on the engine's TimerQueue that queues the task,
/// which resumes in the task phase of the frame the timer fires in (a 0-second delay: the next
/// frame). Observes a token: cancelling ends the wait in the next task phase with
/// OperationCancelledError.
class DelayAwaiter {
public:
    DelayAwaiter(double seconds, DelayTime time, const CancellationToken& token);
    ~DelayAwaiter() { Release(); }
    DelayAwaiter(DelayAwaiter&& other) noexcept;
    DelayAwaiter& operator=(DelayAwaiter&&) = delete;

    bool await_ready() const noexcept { return _error || _token.IsCancellationRequested(); }
    template <detail::TaskPromiseType P>
    bool await_suspend(std::coroutine_handle<P> self)
    {
        return Suspend(detail::ParkingScheduler(self.promise()), self);
    }
    void await_resume();

private:
    bool Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self);
    void Release();

    double _seconds;
    DelayTime _time;
    CancellationToken _token;
    std::exception_ptr _error;
    TaskScheduler* _scheduler = nullptr;
    TimerQueue::TimerId _timer = 0;
    CancellationRegistration _registration;
};

/// Waits `seconds` of scaled game time (0: until the next frame; +infinity: until cancelled).
/// A negative or NaN duration fails the task with std::invalid_argument.
DelayAwaiter Delay(double seconds);
DelayAwaiter Delay(double seconds, const CancellationToken& token);
/// Waits `seconds` of scaled or unscaled time.
DelayAwaiter Delay(double seconds, DelayTime time);
DelayAwaiter Delay(double seconds, DelayTime time, const CancellationToken& token);

} // namespace engine
