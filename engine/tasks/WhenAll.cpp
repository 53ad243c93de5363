/*
 * Joins tasks by awaiting their shared states in turn, then picking which outcome to raise. The
 * list overload only gathers the states; the coroutine's own copy keeps them alive even if the
 * caller's tasks go away. An empty list skips the loops and completes.
 */
#include "engine/tasks/WhenAll.h"

#include <stdexcept>
#include <string>

#include "engine/platform/Log.h"

namespace engine {

namespace detail {
Task<void> WhenAllStates(std::vector<std::shared_ptr<TaskStateBase>> states)
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i]) {
            throw std::invalid_argument("WhenAll: task " + std::to_string(i) + " is empty (default-constructed)");
        }
    }
    // Waiting in turn costs no extra time, as the tasks already run: waits of 1 s, 3 s and 2 s end
    // after 3 s.
    for (const auto& state : states) {
        co_await TaskDoneAwaiter(state);
    }
    std::exception_ptr failure;
    std::exception_ptr cancellation;
    for (const auto& state : states) {
        if (state->Status() == TaskStatus::Faulted) {
            if (!failure) {
                failure = state->Error();
            } else {
                Log::Error("WhenAll: a further task failed: " + DescribeException(state->Error()));
            }
        } else if (state->Status() == TaskStatus::Cancelled && !cancellation) {
            // Only remembered here, because a failure later in the list still takes precedence.
            cancellation = state->Error();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (cancellation) {
        std::rethrow_exception(cancellation);
    }
}
} // namespace detail

Task<void> WhenAll(const std::vector<Task<void>>& tasks)
{
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    states.reserve(tasks.size());
    for (const Task<void>& task : tasks) {
        states.push_back(task.State());
    }
    return detail::WhenAllStates(std::move(states));
}

} // namespace engine
