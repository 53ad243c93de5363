#pragma once

#include <coroutine>
#include <exception>

#include "engine/scene/AsyncOperation.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/TaskPromiseBase.h"

namespace engine {

/// Awaits an engine operation (a scene load or unload): the task resumes in the task phase after
/// the operation completed (a scene load completes at the end of a frame, once the scene is built
/// and its creation hooks ran, so the task resumes in the next frame). A failed operation throws
/// std::runtime_error with its error; an empty pointer std::invalid_argument. Observes a token.
class OperationAwaiter {
public:
    OperationAwaiter(AsyncOperationPtr operation, const CancellationToken& token);
    OperationAwaiter(OperationAwaiter&&) = default;
    OperationAwaiter& operator=(OperationAwaiter&&) = delete;

    bool await_ready() const noexcept
    {
        return !_operation || _operation->IsDone() || _token.IsCancellationRequested();
    }
    template <detail::TaskPromiseType P>
    bool await_suspend(std::coroutine_handle<P> self)
    {
        return Suspend(detail::ParkingScheduler(self.promise()), self);
    }
    void await_resume();

private:
    bool Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self);

    AsyncOperationPtr _operation;
    CancellationToken _token;
    std::exception_ptr _error;
    CancellationRegistration _registration;
};

/// co_await operation: waits for an engine operation (see OperationAwaiter).
OperationAwaiter operator co_await(const AsyncOperationPtr& operation);
/// Waits for an engine operation, or until `token` is cancelled.
OperationAwaiter WaitFor(const AsyncOperationPtr& operation, const CancellationToken& token);

} // namespace engine
