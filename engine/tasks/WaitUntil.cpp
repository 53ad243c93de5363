/*
 * Waits for a condition, a cancelled token or a throwing check, whichever comes first. Failures on
 * the way are kept in `_error`, since Check must not throw. await_resume raises them, on the
 * suspended path as on the immediate one.
 */
#include "engine/tasks/WaitUntil.h"

#include <stdexcept>

#include "engine/tasks/OperationCancelledError.h"

namespace engine {

WaitUntilAwaiter::WaitUntilAwaiter(std::function<bool()> condition, const CancellationToken& token)
    : _condition(std::move(condition)), _token(token)
{
    if (!_condition) {
        _error = std::make_exception_ptr(std::invalid_argument("WaitUntil: the condition is an empty function"));
    }
}

bool WaitUntilAwaiter::await_ready() { return _error || Check(); }

bool WaitUntilAwaiter::Check() noexcept
{
    if (_error || _token.IsCancellationRequested()) {
        return true;
    }
    try {
        return _condition();
    } catch (...) {
        _error = std::current_exception();
        return true;
    }
}

bool WaitUntilAwaiter::Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self)
{
    if (!scheduler) {
        // False resumes the coroutine at once, so await_resume throws the stored error.
        _error = detail::NoSchedulerError();
        return false;
    }
    // Park comes first because both the condition wait and the token's waker need its id.
    const TaskScheduler::WaitId id = scheduler->Park(self);
    scheduler->WakeWhen(id, *this);
    _registration = _token.Register(scheduler->WakerFor(id));
    return true;
}

void WaitUntilAwaiter::await_resume()
{
    _registration.Reset();
    // A stored error wins over a cancellation requested meanwhile.
    if (_error) {
        std::rethrow_exception(_error);
    }
    _token.ThrowIfCancellationRequested();
}

WaitUntilAwaiter WaitUntil(const std::function<bool()>& condition)
{
    return WaitUntilAwaiter(condition, CancellationToken());
}

WaitUntilAwaiter WaitUntil(const std::function<bool()>& condition, const CancellationToken& token)
{
    return WaitUntilAwaiter(condition, token);
}

} // namespace engine
