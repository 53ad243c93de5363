/*
 * Settles a task's outcome and passes it on to whoever waits for it. Complete derives the final
 * status from the stored error, wakes the awaiters, runs the callbacks and logs for a forgotten
 * task, while Abandon ends the task as cancelled and notifies nobody. Whichever comes first
 * decides the outcome, since both return at once when the status is no longer pending. Nothing
 * here locks, so calls on one state must not overlap between threads.
 */
#include "engine/tasks/TaskState.h"

#include <stdexcept>

#include "engine/platform/Log.h"
#include "engine/tasks/OperationCancelledError.h"

namespace engine {

std::string_view TaskStatusName(TaskStatus status)
{
    switch (status) {
    case TaskStatus::Pending:
        return "pending";
    case TaskStatus::Succeeded:
        return "succeeded";
    case TaskStatus::Faulted:
        return "faulted";
    case TaskStatus::Cancelled:
        return "cancelled";
    }
    return "unknown";
}

std::string DescribeException(const std::exception_ptr& error)
{
    if (!error) {
        return "no error";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

namespace detail {
namespace {
// Rethrowing exposes the stored exception's type, so classes derived from OperationCancelledError
// count too. The pointer must not be null; Complete checks that first.
bool IsCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Stops exceptions here because Complete is noexcept: one that escaped would terminate the
// program. It also lets the callbacks after a failing one still run.
void RunGuarded(const std::function<void()>& callback)
{
    try {
        callback();
    } catch (const std::exception& error) {
        Log::Error(std::string("A task completion callback failed: ") + error.what());
    } catch (...) {
        Log::Error("A task completion callback failed: unknown error");
    }
}
} // namespace

TaskStateBase::~TaskStateBase()
{
    if (_status == TaskStatus::Faulted && !_observed) {
        Log::Error("A task failed and nothing observed the failure: " + DescribeException(_error));
    }
}

void TaskStateBase::RethrowIfNotSucceeded(const char* caller) const
{
    switch (_status) {
    case TaskStatus::Succeeded:
        return;
    case TaskStatus::Pending:
        throw std::logic_error(std::string(caller) + ": the task is still pending; await it or check IsDone() first");
    case TaskStatus::Faulted:
    case TaskStatus::Cancelled:
        std::rethrow_exception(_error);
    }
}

void TaskStateBase::AddCallback(std::function<void()> callback)
{
    if (!callback) {
        return;
    }
    if (IsDone()) {
        RunGuarded(callback);
    } else {
        _callbacks.push_back(std::move(callback));
    }
}

void TaskStateBase::Forget()
{
    // A repeated call on a finished task logs nothing more; for a pending task the logging is left
    // to Complete.
    const bool wasForgotten = _forgotten;
    _forgotten = true;
    _observed = true;
    if (IsDone() && !wasForgotten) {
        LogForgotten();
    }
}

void TaskStateBase::LogForgotten() const
{
    if (_status == TaskStatus::Faulted) {
        Log::Error("A fire-and-forget task failed: " + DescribeException(_error));
    } else if (_status == TaskStatus::Cancelled) {
        Log::Info("A fire-and-forget task was cancelled: " + DescribeException(_error));
    }
}

void TaskStateBase::Complete() noexcept
{
    if (IsDone()) {
        return;
    }
    // A std::runtime_error gives Faulted, an OperationCancelledError gives Cancelled. The status
    // is set before anything is notified, so callbacks already see the task as done.
    if (!_error) {
        _status = TaskStatus::Succeeded;
    } else {
        _status = IsCancellation(_error) ? TaskStatus::Cancelled : TaskStatus::Faulted;
    }
    // Awaiters only queue; callbacks run here and may add more awaiters or callbacks (which then
    // run at once), so both lists are moved out first.
    auto awaiters = std::move(_awaiters);
    _awaiters.clear();
    for (const TaskWaker& wake : awaiters) {
        wake();
    }
    auto callbacks = std::move(_callbacks);
    _callbacks.clear();
    for (const auto& callback : callbacks) {
        RunGuarded(callback);
    }
    if (_forgotten) {
        LogForgotten();
    }
}

void TaskStateBase::Abandon() noexcept
{
    if (IsDone()) {
        return;
    }
    _status = TaskStatus::Cancelled;
    // Building the error allocates and may throw. The fallback keeps _error non-null, which
    // RethrowIfNotSucceeded relies on for a cancelled task.
    try {
        _error = std::make_exception_ptr(
            OperationCancelledError("the task was abandoned: its scheduler was destroyed while it waited"));
    } catch (...) {
        _error = std::current_exception();
    }
    _awaiters.clear();
    _callbacks.clear();
}

} // namespace detail
} // namespace engine
