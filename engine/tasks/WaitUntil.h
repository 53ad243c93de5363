#pragma once

#include <coroutine>
#include <exception>
#include <functional>

#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/TaskPromiseBase.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

/// The awaitable of WaitUntil(): checks the condition once when awaited (true: no wait), then once
/// a frame at the start of the task phase, from the next frame on (so once a frame, also when
/// awaited from an update hook before the task phase). A condition that throws fails
/// the task with that exception. Observes a token.
class WaitUntilAwaiter final : public detail::ConditionWait {
public:
    WaitUntilAwaiter(std::function<bool()> condition, const CancellationToken& token);
    WaitUntilAwaiter(WaitUntilAwaiter&&) = default;
    WaitUntilAwaiter& operator=(WaitUntilAwaiter&&) = delete;

    bool await_ready();
    template <detail::TaskPromiseType P>
    bool await_suspend(std::coroutine_handle<P> self)
    {
        return Suspend(detail::ParkingScheduler(self.promise()), self);
    }
    void await_resume();

    bool Check() noexcept override;

private:
    bool Suspend(TaskScheduler* scheduler, std::coroutine_handle<> self);

    std::function<bool()> _condition;
    CancellationToken _token;
    std::exception_ptr _error;
    CancellationRegistration _registration;
};

/// Waits until `condition` returns true. An empty function fails the task with std::invalid_argument.
WaitUntilAwaiter WaitUntil(const std::function<bool()>& condition);
WaitUntilAwaiter WaitUntil(const std::function<bool()>& condition, const CancellationToken& token);

} // namespace engine
