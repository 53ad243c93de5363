#include "engine/tasks/TaskPromiseBase.h"

#include <stdexcept>

#include "engine/tasks/TaskScheduler.h"

namespace engine::detail {

TaskPromiseBase::TaskPromiseBase() : _scheduler(TaskScheduler::Current()) {}

TaskPromiseBase::~TaskPromiseBase()
{
    if (_attached && _scheduler) {
        _scheduler->Detach(*this);
    }
    // Still holding the state means the frame did not finish: its scheduler is tearing down.
    if (_state) {
        _state->Abandon();
    }
}

TaskScheduler* TaskPromiseBase::Scheduler() const { return _scheduler; }

void TaskPromiseBase::Start(std::shared_ptr<TaskStateBase> state, std::coroutine_handle<> self)
{
    _state = std::move(state);
    _self = self;
    if (_scheduler && _scheduler->CanPark()) {
        _scheduler->Attach(*this);
    } else {
        _scheduler = nullptr;
    }
}

void TaskPromiseBase::Finish(TaskPromiseBase& promise, std::coroutine_handle<> self) noexcept
{
    // Keep the state alive past the frame; the frame (and `promise`) is gone after destroy().
    std::shared_ptr<TaskStateBase> state = std::move(promise._state);
    self.destroy();
    state->Complete();
}

std::exception_ptr NoSchedulerError()
{
    return std::make_exception_ptr(std::logic_error(
        "a task waited with no live TaskScheduler: construct an engine::Engine before starting tasks that wait"));
}

TaskScheduler* ParkingScheduler(const TaskPromiseBase& promise)
{
    TaskScheduler* scheduler = promise.Scheduler();
    return scheduler && scheduler->CanPark() ? scheduler : nullptr;
}

} // namespace engine::detail
