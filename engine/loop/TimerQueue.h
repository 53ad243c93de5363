#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Clock;

/// One-shot timers on scaled or unscaled time, fired in the timer phase of the frame. A timer is
/// due once its time has passed and never in the frame it was set in, so a 0-second timer fires
/// on the next frame. Scaled timers stand still at time scale 0.
class TimerQueue {
public:
    using TimerId = std::uint64_t;

    explicit TimerQueue(const Clock& clock) : _clock(clock) {}
    ~TimerQueue() { Clear(); }

    TimerId After(double seconds, std::function<void()> callback, bool unscaled = false);
    /// Cancels a pending timer; unknown or fired ids are ignored.
    void Cancel(TimerId id);
    bool IsPending(TimerId id) const;
    /// Fires every due timer, in due order (then in the order they were set).
    void RunDue();
    std::size_t Count() const { return _scaled.size() + _unscaled.size(); }
    void Clear();

private:
    struct Entry {
        TimerId id;
        double due;
        std::int64_t frameSet;
        std::function<void()> callback;
    };
    void RunQueue(std::vector<Entry>& queue, double now);

    const Clock& _clock;
    std::vector<Entry> _scaled;
    std::vector<Entry> _unscaled;
    std::vector<Entry> _firing;
    TimerId _nextId = 1;
};

} // namespace engine
