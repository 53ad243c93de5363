#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/tasks/TaskAwaiter.h"
#include "engine/tasks/TaskPromiseBase.h"
#include "engine/tasks/TaskState.h"

namespace engine {

template <class T>
class Task;

namespace detail {

template <class T>
class TaskPromise : public TaskPromiseBase {
public:
    Task<T> get_return_object()
    {
        auto state = std::make_shared<TaskState<T>>();
        _typed = state.get();
        Start(state, std::coroutine_handle<TaskPromise>::from_promise(*this));
        return Task<T>(std::move(state));
    }

    template <class U = T>
        requires std::constructible_from<T, U&&>
    void return_value(U&& value)
    {
        _typed->value.emplace(std::forward<U>(value));
    }

private:
    TaskState<T>* _typed = nullptr;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object();
    void return_void() const noexcept {}
};

} // namespace detail

/// A main-thread asynchronous task: the return type of a coroutine that may co_await Delay,
/// DelayFrames, Yield, WaitUntil, WhenAll, other tasks and scene operations.
///
///     engine::Task<int> CountDown() { co_await engine::Delay(1.0); co_return 3; }
///     engine::Task<> Boot() { int n = co_await CountDown(); ... }
///
/// The coroutine starts at once and runs inside the call until its first wait; it resumes in the
/// task phase of a frame (see TaskScheduler). A Task is a shared handle to the task's outcome:
/// copies see the same task, and dropping every handle does not stop it (use a CancellationToken
/// for that). A failure nothing observes is logged when the last handle goes; Forget() logs it
/// when it happens.
template <class T = void>
class [[nodiscard]] Task {
    static_assert(!std::is_reference_v<T>, "Task<T&> is not supported; return a value or a Handle");

public:
    using promise_type = detail::TaskPromise<T>;
    using ResultType = T;

    /// An empty task (IsValid() false); awaiting it fails with std::invalid_argument.
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : _state(std::move(state)) {}

    bool IsValid() const { return _state != nullptr; }
    /// Succeeded, faulted or cancelled. An empty task is never done.
    bool IsDone() const { return _state && _state->IsDone(); }
    bool IsSucceeded() const { return _state && _state->Status() == TaskStatus::Succeeded; }
    bool IsCancelled() const { return _state && _state->Status() == TaskStatus::Cancelled; }
    /// Observes the failure (it is then not logged as unobserved).
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    /// Observes the failure. Pending for an empty task.
    TaskStatus Status() const
    {
        if (!_state) {
            return TaskStatus::Pending;
        }
        _state->MarkObserved();
        return _state->Status();
    }

    /// The result of a succeeded task. Rethrows the failure of a faulted one, throws
    /// OperationCancelledError for a cancelled one and std::logic_error for a pending or empty one.
    decltype(auto) Result() const
    {
        const detail::TaskState<T>& state = Require("Task::Result");
        _state->MarkObserved();
        state.RethrowIfNotSucceeded("Task::Result");
        if constexpr (!std::is_void_v<T>) {
            return static_cast<const T&>(*state.value);
        }
    }

    /// The exception a faulted or cancelled task ended with (nullptr otherwise). Observes it.
    std::exception_ptr Error() const
    {
        if (!_state) {
            return nullptr;
        }
        _state->MarkObserved();
        return _state->IsDone() && _state->Status() != TaskStatus::Succeeded ? _state->Error() : nullptr;
    }
    /// The message of Error(), or an empty string.
    std::string ErrorMessage() const
    {
        std::exception_ptr error = Error();
        return error ? DescribeException(error) : std::string();
    }

    /// Runs `callback` once the task completes (inside the task phase that completes it), or at
    /// once if it has. A callback that throws is logged. Dropped if the scheduler is destroyed
    /// before the task ends. Throws std::logic_error on an empty task.
    void OnCompleted(std::function<void()> callback) const
    {
        Require("Task::OnCompleted");
        _state->AddCallback(std::move(callback));
    }

    /// Fire-and-forget: nothing awaits the task; its failure is logged with Log::Error and its
    /// cancellation with Log::Info, when it happens (at once if it already did).
    void Forget() const
    {
        if (_state) {
            _state->Forget();
        }
    }

    /// co_await task: waits for the task (resuming in the task phase), then returns its result
    /// (copied; a move-only result is moved out) or rethrows its failure or cancellation.
    detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(_state); }

    /// The shared state (for WhenAll and other combinators).
    const std::shared_ptr<detail::TaskState<T>>& State() const { return _state; }

private:
    const detail::TaskState<T>& Require(const char* caller) const
    {
        if (!_state) {
            throw std::logic_error(std::string(caller) + ": the task is empty (default-constructed)");
        }
        return *_state;
    }

    std::shared_ptr<detail::TaskState<T>> _state;
};

inline Task<void> detail::TaskPromise<void>::get_return_object()
{
    auto state = std::make_shared<TaskState<void>>();
    Start(state, std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<void>(std::move(state));
}

/// Fire-and-forget, as Task::Forget.
template <class T>
void Forget(const Task<T>& task)
{
    task.Forget();
}

} // namespace engine
