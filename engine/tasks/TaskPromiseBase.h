#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>

#include "engine/tasks/TaskState.h"

namespace engine {

class TaskScheduler;

namespace detail {

/// The part of every task coroutine's promise that does not depend on the result type: the shared
/// state, the scheduler it parks on and its place in that scheduler's list of live coroutines.
///
/// A task starts eagerly (runs inside the call until its first wait). On its end the frame is
/// destroyed at once and the state completed; a frame that never ends is destroyed by its
/// scheduler's destructor. Task handles never own frames, so no frame is destroyed twice.
class TaskPromiseBase {
public:
    TaskPromiseBase();
    ~TaskPromiseBase();
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;

    /// The scheduler this task parks on, or nullptr (none existed when it started, or it is being
    /// destroyed): every wait then fails the task with a std::logic_error.
    TaskScheduler* Scheduler() const;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> self) const noexcept
        {
            Finish(self.promise(), self);
        }
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { _state->SetError(std::current_exception()); }

protected:
    /// Called by get_return_object: shares the state and joins the scheduler's live list.
    void Start(std::shared_ptr<TaskStateBase> state, std::coroutine_handle<> self);

private:
    friend class engine::TaskScheduler;
    /// Destroys the finished frame, then completes its state.
    static void Finish(TaskPromiseBase& promise, std::coroutine_handle<> self) noexcept;

    std::shared_ptr<TaskStateBase> _state;
    TaskScheduler* _scheduler = nullptr;
    std::coroutine_handle<> _self;
    TaskPromiseBase* _prev = nullptr;
    TaskPromiseBase* _next = nullptr;
    bool _attached = false;
};

/// A coroutine promise of an engine task (what the task awaitables accept).
template <class P>
concept TaskPromiseType = std::derived_from<P, TaskPromiseBase>;

/// The error a wait fails with when its task has no scheduler to park on.
std::exception_ptr NoSchedulerError();

/// The scheduler a task coroutine can park on now, or nullptr.
TaskScheduler* ParkingScheduler(const TaskPromiseBase& promise);

} // namespace detail
} // namespace engine
