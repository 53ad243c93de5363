#include "engine/tasks/TaskScheduler.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "engine/loop/Clock.h"
#include "engine/platform/Log.h"
#include "engine/tasks/TaskPromiseBase.h"

namespace engine {

namespace detail {
/// Parked coroutines by wait id, and the queue of those woken. Shared with wakers through weak
/// pointers, so a timer or an operation that outlives the scheduler wakes nothing.
struct WakeQueue {
    std::unordered_map<std::uint64_t, std::coroutine_handle<>> parked;
    std::deque<std::coroutine_handle<>> ready;
    std::uint64_t nextId = 1;
    bool closed = false;

    void Wake(std::uint64_t id)
    {
        if (closed) {
            return;
        }
        auto it = parked.find(id);
        if (it == parked.end()) {
            return;
        }
        ready.push_back(it->second);
        parked.erase(it);
    }
};
} // namespace detail

namespace {
std::vector<TaskScheduler*> g_schedulers;
} // namespace

void TaskWaker::operator()() const
{
    if (auto queue = _queue.lock()) {
        queue->Wake(_waitId);
    }
}

TaskScheduler::TaskScheduler(const Clock& clock, TimerQueue& timers)
    : _clock(clock), _timers(timers), _queue(std::make_shared<detail::WakeQueue>())
{
    g_schedulers.push_back(this);
}

TaskScheduler::~TaskScheduler()
{
    // Tasks started from here on (by destructors of the frames below) belong to no scheduler.
    std::erase(g_schedulers, this);
    _queue->closed = true;
    _queue->ready.clear();
    _queue->parked.clear();
    // Destroy every live frame once, oldest first. A frame's locals (awaiters, registrations, child
    // Task handles) are destroyed with it; none of them owns or resumes another frame.
    while (_first) {
        detail::TaskPromiseBase* promise = _first;
        Detach(*promise);
        promise->_attached = false;
        promise->_self.destroy();
    }
    _frameWaits.clear();
    _conditions.clear();
}

TaskScheduler* TaskScheduler::Current() { return g_schedulers.empty() ? nullptr : g_schedulers.back(); }

std::size_t TaskScheduler::QueuedCount() const { return _queue->ready.size(); }

bool TaskScheduler::CanPark() const { return !_queue->closed; }

TaskScheduler::WaitId TaskScheduler::Park(std::coroutine_handle<> coroutine)
{
    const WaitId id = _queue->nextId++;
    _queue->parked.emplace(id, coroutine);
    return id;
}

bool TaskScheduler::IsParked(WaitId id) const { return _queue->parked.contains(id); }

void TaskScheduler::Wake(WaitId id) { _queue->Wake(id); }

void TaskScheduler::WakeAtFrame(WaitId id, std::int64_t frame) { _frameWaits.push_back({id, frame}); }

void TaskScheduler::WakeWhen(WaitId id, detail::ConditionWait& wait)
{
    _conditions.push_back({id, &wait, _clock.frameCount});
}

void TaskScheduler::Attach(detail::TaskPromiseBase& promise)
{
    promise._prev = _last;
    promise._next = nullptr;
    if (_last) {
        _last->_next = &promise;
    } else {
        _first = &promise;
    }
    _last = &promise;
    promise._attached = true;
    ++_liveCount;
}

void TaskScheduler::Detach(detail::TaskPromiseBase& promise)
{
    if (!promise._attached) {
        return;
    }
    if (promise._prev) {
        promise._prev->_next = promise._next;
    } else {
        _first = promise._next;
    }
    if (promise._next) {
        promise._next->_prev = promise._prev;
    } else {
        _last = promise._prev;
    }
    promise._prev = promise._next = nullptr;
    promise._attached = false;
    --_liveCount;
}

void TaskScheduler::RunFrame()
{
    if (_running) {
        Log::Error("TaskScheduler::RunFrame called from inside a task continuation; ignored");
        return;
    }
    _running = true;

    // 1. Frame waits that are due (DelayFrames, Yield). Waking only queues, so no user code runs.
    std::erase_if(_frameWaits, [this](const FrameWait& wait) {
        if (!IsParked(wait.id)) {
            return true; // cancelled meanwhile
        }
        if (_clock.frameCount >= wait.frame) {
            Wake(wait.id);
            return true;
        }
        return false;
    });

    // 2. Wait-until conditions, each once, except those registered in this frame (checked when
    //    awaited). Predicates are user code: they may start tasks that add conditions or cancel
    //    tokens (which wakes those waits).
    const std::size_t count = _conditions.size();
    for (std::size_t i = 0; i < count; ++i) {
        const WaitId id = _conditions[i].id;
        if (!IsParked(id)) {
            _conditions[i].id = 0;
            continue;
        }
        if (_conditions[i].frameRegistered >= _clock.frameCount) {
            continue;
        }
        detail::ConditionWait* wait = _conditions[i].wait;
        if (wait->Check()) {
            Wake(id);
            _conditions[i].id = 0;
        }
    }
    std::erase_if(_conditions, [](const Condition& c) { return c.id == 0; });

    // 3. Every queued continuation, in the order queued, including those queued meanwhile (a child
    //    task that finishes here queues its awaiter, which resumes in this same phase).
    while (!_queue->ready.empty()) {
        std::coroutine_handle<> next = _queue->ready.front();
        _queue->ready.pop_front();
        next.resume();
    }

    _running = false;
}

} // namespace engine
