#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/tasks/Task.h"

namespace engine {

namespace detail {
/// Waits until every state is done, then rethrows the first failure in argument order (further
/// failures are logged as errors, never dropped), else the first cancellation.
Task<void> WhenAllStates(std::vector<std::shared_ptr<TaskStateBase>> states);
} // namespace detail

/// Completes once every task has completed (in the task phase that completes the last). Fails
/// with the first failure, or ends cancelled if one was cancelled and none failed. An empty task
/// among them fails it with std::invalid_argument. Read results from the tasks themselves.
template <class... Ts>
Task<void> WhenAll(const Task<Ts>&... tasks)
{
    return detail::WhenAllStates({std::shared_ptr<detail::TaskStateBase>(tasks.State())...});
}

/// Completes once every task of the list has completed (at once for an empty list).
Task<void> WhenAll(const std::vector<Task<void>>& tasks);

/// Completes with the results of every task, in list order, once all have completed.
template <class T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks)
{
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    states.reserve(tasks.size());
    for (const Task<T>& task : tasks) {
        states.push_back(task.State());
    }
    co_await detail::WhenAllStates(std::move(states));
    std::vector<T> results;
    results.reserve(tasks.size());
    for (const Task<T>& task : tasks) {
        results.push_back(task.Result());
    }
    co_return results;
}

} // namespace engine
