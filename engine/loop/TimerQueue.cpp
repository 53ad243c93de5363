#include "engine/loop/TimerQueue.h"

#include <algorithm>
#include <utility>

#include "engine/loop/Clock.h"

namespace engine {

TimerQueue::TimerId TimerQueue::After(double seconds, std::function<void()> callback, bool unscaled)
{
    const TimerId id = _nextId++;
    const double now = unscaled ? _clock.unscaledTime : _clock.time;
    Entry entry{id, now + std::max(0.0, seconds), _clock.frameCount, std::move(callback)};
    std::vector<Entry>& queue = unscaled ? _unscaled : _scaled;
    // Sorted by due time, then by id (the order they were set).
    auto at = std::upper_bound(queue.begin(), queue.end(), entry.due,
                               [](double due, const Entry& e) { return due < e.due; });
    queue.insert(at, std::move(entry));
    return id;
}

void TimerQueue::Cancel(TimerId id)
{
    // The callback is destroyed only after the queues are consistent again: its captures may
    // cancel other timers from their destructors.
    std::function<void()> doomed;
    for (auto* queue : {&_scaled, &_unscaled}) {
        for (auto it = queue->begin(); it != queue->end(); ++it) {
            if (it->id == id) {
                doomed = std::move(it->callback);
                queue->erase(it);
                break;
            }
        }
    }
    // A timer of the pass being fired stays in place, blanked, so the pass's indices hold.
    for (Entry& entry : _firing) {
        if (entry.id == id && entry.callback) {
            doomed = std::move(entry.callback);
            entry.callback = nullptr;
        }
    }
}

bool TimerQueue::IsPending(TimerId id) const
{
    for (const auto* queue : {&_scaled, &_unscaled, &_firing}) {
        for (const Entry& entry : *queue) {
            if (entry.id == id && entry.callback) {
                return true;
            }
        }
    }
    return false;
}

void TimerQueue::RunQueue(std::vector<Entry>& queue, double now)
{
    // Move the due entries out first: callbacks may set or cancel timers.
    _firing.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].due <= now + Clock::kEpsilon && queue[i].frameSet < _clock.frameCount) {
            _firing.push_back(std::move(queue[i]));
        } else {
            if (kept != i) {
                queue[kept] = std::move(queue[i]);
            }
            ++kept;
        }
    }
    queue.resize(kept);
    for (std::size_t i = 0; i < _firing.size(); ++i) {
        if (_firing[i].callback) {
            // Cancel() from an earlier callback of this pass clears the entry in _firing.
            std::function<void()> callback = std::move(_firing[i].callback);
            _firing[i].callback = nullptr;
            callback();
        }
    }
    _firing.clear();
}

void TimerQueue::RunDue()
{
    if (_scaled.empty() && _unscaled.empty()) {
        return;
    }
    RunQueue(_scaled, _clock.time);
    RunQueue(_unscaled, _clock.unscaledTime);
}

void TimerQueue::Clear()
{
    // Moved out first: freeing a callback may run destructors that cancel or set timers here.
    auto scaled = std::exchange(_scaled, {});
    auto unscaled = std::exchange(_unscaled, {});
    auto firing = std::exchange(_firing, {});
}

} // namespace engine
