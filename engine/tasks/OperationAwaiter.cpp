/*
 * Lets a task await an engine operation, with or without a token. Completion and cancellation
 * share one waker, so await_resume() has to find out from the token and the operation how the wait
 * ended.
 */
#include "engine/tasks/OperationAwaiter.h"

#include <stdexcept>

#include "engine/tasks/OperationCancelledError.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

OperationAwaiter::OperationAwaiter(AsyncOperationPtr operation, const CancellationToken& token)
    : _operation(std::move(operation)), _token(token)
{
}

// Needs a non-empty operation, as it registers on it directly.
bool OperationAwaiter::Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self)
{
    if (!scheduler) {
        _error = detail::NoSchedulerError();
        return false;
    }
    const TaskWaker wake = scheduler->WakerFor(scheduler->Park(self));
    // The operation keeps its callbacks until it completes; a waker of an ended wait does nothing.
    _operation->OnCompleted(wake);
    _registration = _token.Register(wake);
    return true;
}

void OperationAwaiter::await_resume()
{
    _registration.Reset();
    // Tested first because the success check below reads the operation.
    if (!_operation) {
        throw std::invalid_argument("co_await on an empty AsyncOperationPtr");
    }
    if (_error) {
        std::rethrow_exception(_error);
    }
    // Comes before the success check: a cancelled wait can resume while the operation is still
    // running and has no result to judge. Cancelling ends only the wait, not the operation.
    _token.ThrowIfCancellationRequested();
    if (!_operation->Succeeded()) {
        throw std::runtime_error("the engine operation failed: " + _operation->Error());
    }
}

// Makes `co_await operation` work on the pointer itself; WaitFor() is the form that takes a token.
OperationAwaiter operator co_await(const AsyncOperationPtr& operation)
{
    return OperationAwaiter(operation, CancellationToken());
}

OperationAwaiter WaitFor(const AsyncOperationPtr& operation, const CancellationToken& token)
{
    return OperationAwaiter(operation, token);
}

} // namespace engine
