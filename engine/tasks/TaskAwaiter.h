#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/tasks/TaskPromiseBase.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/tasks/TaskState.h"

namespace engine::detail {

/// Waits for a task's state to complete. The waiting coroutine parks and is queued when the task
/// completes; a task that is done already does not suspend it.
class TaskDoneAwaiter {
public:
    explicit TaskDoneAwaiter(std::shared_ptr<TaskStateBase> state) : _state(std::move(state)) {}

    bool await_ready() const noexcept { return !_state || _state->IsDone(); }
    template <TaskPromiseType P>
    bool await_suspend(std::coroutine_handle<P> self)
    {
        return Suspend(ParkingScheduler(self.promise()), self);
    }
    /// Throws std::invalid_argument for an empty task, std::logic_error with no scheduler; else
    /// marks the task observed (its failure is the awaiter's to handle).
    void await_resume() const
    {
        if (!_state) {
            throw std::invalid_argument("co_await on an empty Task (default-constructed)");
        }
        if (_error) {
            std::rethrow_exception(_error);
        }
        _state->MarkObserved();
    }

protected:
    bool Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self)
    {
        if (!scheduler) {
            _error = NoSchedulerError();
            return false;
        }
        _state->AddAwaiter(scheduler->WakerFor(scheduler->Park(self)));
        return true;
    }

    std::shared_ptr<TaskStateBase> _state;
    std::exception_ptr _error;
};

/// co_await on a Task<T>: waits, then returns the result or rethrows the failure.
template <class T>
class TaskAwaiter : public TaskDoneAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<TaskState<T>> state) : TaskDoneAwaiter(state), _typed(std::move(state)) {}

    T await_resume() const
    {
        TaskDoneAwaiter::await_resume();
        _typed->RethrowIfNotSucceeded("co_await Task");
        if constexpr (std::is_void_v<T>) {
            return;
        } else if constexpr (std::is_copy_constructible_v<T>) {
            return *_typed->value;
        } else {
            return std::move(*_typed->value);
        }
    }

private:
    std::shared_ptr<TaskState<T>> _typed;
};

} // namespace engine::detail
