#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tasks/TaskScheduler.h"

namespace engine {

/// Where a task is: running or waiting, finished with a result, failed with an exception, or
/// cancelled (ended by OperationCancelledError, or abandoned when its scheduler went away).
enum class TaskStatus { Pending, Succeeded, Faulted, Cancelled };

/// "pending", "succeeded", "faulted", "cancelled".
std::string_view TaskStatusName(TaskStatus status);

/// The message of an exception ("unknown error" for one that is not a std::exception).
std::string DescribeException(const std::exception_ptr& error);

namespace detail {

/// The completion state one task shares between its coroutine and every Task handle to it. It
/// outlives the coroutine frame, so a finished task's result stays readable.
class TaskStateBase {
public:
    TaskStateBase() = default;
    /// Logs a failure that nothing observed.
    virtual ~TaskStateBase();
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    TaskStatus Status() const { return _status; }
    bool IsDone() const { return _status != TaskStatus::Pending; }
    const std::exception_ptr& Error() const { return _error; }

    /// Reading the status, result or error, awaiting or forgetting a task observes its failure.
    void MarkObserved() { _observed = true; }
    /// Throws if the task did not succeed: its exception, or std::logic_error naming `caller`
    /// while it is pending.
    void RethrowIfNotSucceeded(const char* caller) const;

    /// Runs `callback` when the task completes, or at once if it has.
    void AddCallback(std::function<void()> callback);
    /// Wakes a parked awaiter when the task completes.
    void AddAwaiter(TaskWaker waker) { _awaiters.push_back(std::move(waker)); }
    /// Fire-and-forget: a failure is logged as an error, a cancellation as information, now if
    /// the task is done, else when it completes.
    void Forget();

    /// The coroutine ended with this exception (before Complete).
    void SetError(std::exception_ptr error) { _error = std::move(error); }
    /// Publishes the outcome: status, awaiters woken, callbacks run, forgotten failures logged.
    void Complete() noexcept;
    /// The coroutine was destroyed before finishing (scheduler teardown): cancelled, awaiters and
    /// callbacks dropped without running.
    void Abandon() noexcept;

private:
    void LogForgotten() const;

    TaskStatus _status = TaskStatus::Pending;
    std::exception_ptr _error;
    std::vector<std::function<void()>> _callbacks;
    std::vector<TaskWaker> _awaiters;
    bool _observed = false;
    bool _forgotten = false;
};

/// The state of a task with a result of type T.
template <class T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};

template <>
class TaskState<void> : public TaskStateBase {};

} // namespace detail
} // namespace engine
