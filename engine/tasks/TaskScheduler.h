#pragma once

#include <coroutine>
#include <functional>
#include <vector>

namespace engine {

struct Clock;
class TimerQueue;

/// Runs the continuations of main-thread tasks once a frame, in the task phase.
class TaskScheduler {
public:
    TaskScheduler(const Clock& clock, TimerQueue& timers) : _clock(clock), _timers(timers) {}

    /// Resumes every task whose wait ended (queued continuations, then wait-until conditions).
    void RunFrame();

    const Clock& GetClock() const { return _clock; }
    TimerQueue& Timers() { return _timers; }

private:
    const Clock& _clock;
    TimerQueue& _timers;
};

} // namespace engine
