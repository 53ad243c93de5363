#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct Clock;
class TimerQueue;

namespace detail {
class TaskPromiseBase;
struct WakeQueue;

/// A wait that the scheduler checks once a frame in the task phase (WaitUntil).
class ConditionWait {
public:
    /// True when the wait is over (its condition holds, it failed, or it was cancelled). Never throws.
    virtual bool Check() noexcept = 0;

protected:
    ~ConditionWait() = default;
};
} // namespace detail

/// Queues one parked task coroutine to resume in the next task phase. Cheap to copy; calling it
/// after the wait ended, a second time, or once the scheduler is gone does nothing.
class TaskWaker {
public:
    TaskWaker() = default;
    TaskWaker(std::weak_ptr<detail::WakeQueue> queue, std::uint64_t waitId) : _queue(std::move(queue)), _waitId(waitId)
    {
    }
    void operator()() const;

private:
    std::weak_ptr<detail::WakeQueue> _queue;
    std::uint64_t _waitId = 0;
};

/// Runs the continuations of main-thread tasks once a frame, in the task phase, and owns every
/// suspended task coroutine of its engine.
///
/// Continuations never run inside the call that ended a wait: a timer, a scene load, a child task
/// or a cancellation only queues the waiting coroutine, and RunFrame resumes the queue. Coroutines
/// queued while RunFrame runs (a child task finishing in this task phase) are resumed in the same
/// task phase; those queued anywhere else in the frame (timers, update hooks, destroys and scene
/// loads at the end of the frame) in the next task phase. Frame waits and wait-until conditions
/// are checked once, at the start of each task phase.
///
/// Destroying the scheduler destroys every suspended coroutine without resuming it (their tasks
/// read as cancelled). The clock and the timer queue must outlive it.
class TaskScheduler {
public:
    using WaitId = std::uint64_t;

    TaskScheduler(const Clock& clock, TimerQueue& timers);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// The most recently constructed live scheduler (the current engine's), or nullptr. A task
    /// belongs to the scheduler that is current when it starts.
    static TaskScheduler* Current();

    /// The task phase: wakes the frame waits that are due and the conditions that hold, then
    /// resumes every queued coroutine, including those queued while doing so. A nested call (from
    /// inside a task) is refused with an error line.
    void RunFrame();

    /// Live task coroutines of this scheduler (started and not finished), for leak checks.
    std::size_t PendingCount() const { return _liveCount; }
    /// Coroutines queued to resume in the next task phase.
    std::size_t QueuedCount() const;

    const Clock& GetClock() const { return _clock; }
    TimerQueue& Timers() { return _timers; }

    // --- for awaitables ------------------------------------------------------------------------
    /// False while the scheduler is being destroyed: nothing may park then.
    bool CanPark() const;
    /// Parks a suspended coroutine until Wake(id); the id is never reused.
    WaitId Park(std::coroutine_handle<> coroutine);
    bool IsParked(WaitId id) const;
    /// Queues a parked coroutine for the task phase; unknown or already woken ids are ignored.
    void Wake(WaitId id);
    /// A waker for callbacks that may outlive the wait or the scheduler (timers, operations, tokens).
    TaskWaker WakerFor(WaitId id) const { return TaskWaker(_queue, id); }
    /// Wakes the parked coroutine in the task phase of frame `frame` (or the first after it).
    void WakeAtFrame(WaitId id, std::int64_t frame);
    /// Checks `wait` once a frame in the task phase, from the next frame on (never twice in the
    /// frame it was registered in), and wakes the parked coroutine when it returns true. `wait`
    /// must live while the coroutine is parked.
    void WakeWhen(WaitId id, detail::ConditionWait& wait);

    // --- for task promises ---------------------------------------------------------------------
    void Attach(detail::TaskPromiseBase& promise);
    void Detach(detail::TaskPromiseBase& promise);

private:
    struct FrameWait {
        WaitId id;
        std::int64_t frame;
    };
    struct Condition {
        WaitId id;
        detail::ConditionWait* wait;
        std::int64_t frameRegistered;
    };

    const Clock& _clock;
    TimerQueue& _timers;
    std::shared_ptr<detail::WakeQueue> _queue;
    std::vector<FrameWait> _frameWaits;
    std::vector<Condition> _conditions;
    detail::TaskPromiseBase* _first = nullptr;
    detail::TaskPromiseBase* _last = nullptr;
    std::size_t _liveCount = 0;
    bool _running = false;
};

} // namespace engine
