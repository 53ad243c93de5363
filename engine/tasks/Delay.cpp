/*
 * Suspends a task until a timer fires or a token is cancelled. Suspend() parks the coroutine and
 * gives the same waker to both; await_resume() then drops both and either returns or throws.
 * Errors found earlier are stored in _error and thrown there, so they surface in the awaiting
 * task.
 */
#include "engine/tasks/Delay.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/tasks/OperationCancelledError.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

DelayAwaiter::DelayAwaiter(double seconds, DelayTime time, const CancellationToken& token)
    : _seconds(seconds), _time(time), _token(token)
{
    // NaN fails every comparison, so it needs its own test. The stored error makes await_ready()
    // true, and no timer is started.
    if (std::isnan(seconds) || seconds < 0.0) {
        _error = std::make_exception_ptr(
            std::invalid_argument("Delay: the duration must be 0 or more seconds, got " + std::to_string(seconds)));
    }
}

// The source is left with no scheduler and timer 0, so its destructor can't cancel the timer that
// now belongs to this awaiter.
DelayAwaiter::DelayAwaiter(DelayAwaiter&& other) noexcept
    : _seconds(other._seconds),
      _time(other._time),
      _token(std::move(other._token)),
      _error(std::move(other._error)),
      _scheduler(std::exchange(other._scheduler, nullptr)),
      _timer(std::exchange(other._timer, 0)),
      _registration(std::move(other._registration))
{
}

bool DelayAwaiter::Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self)
{
    if (!scheduler) {
        _error = detail::NoSchedulerError();
        // False resumes the coroutine at once, and await_resume() throws the error.
        return false;
    }
    _scheduler = scheduler;
    const TaskScheduler::WaitId id = scheduler->Park(self);
    const TaskWaker wake = scheduler->WakerFor(id);
    _timer = scheduler->Timers().After(_seconds, wake, _time == DelayTime::Unscaled);
    _registration = _token.Register(wake);
    return true;
}

// Also run by the destructor, so a task destroyed while waiting leaves neither timer nor callback
// behind. A second call finds nothing to do.
void DelayAwaiter::Release()
{
    _registration.Reset();
    if (_scheduler && _timer != 0) {
        _scheduler->Timers().Cancel(_timer);
    }
    _timer = 0;
}

void DelayAwaiter::await_resume()
{
    Release();
    if (_error) {
        std::rethrow_exception(_error);
    }
    // Checked even if the timer woke the task: a token cancelled before the task resumes still
    // ends the wait with an error.
    _token.ThrowIfCancellationRequested();
}

DelayAwaiter Delay(double seconds) { return DelayAwaiter(seconds, DelayTime::Scaled, CancellationToken()); }

DelayAwaiter Delay(double seconds, const CancellationToken& token)
{
    return DelayAwaiter(seconds, DelayTime::Scaled, token);
}

DelayAwaiter Delay(double seconds, DelayTime time) { return DelayAwaiter(seconds, time, CancellationToken()); }

DelayAwaiter Delay(double seconds, DelayTime time, const CancellationToken& token)
{
    return DelayAwaiter(seconds, time, token);
}

} // namespace engine
