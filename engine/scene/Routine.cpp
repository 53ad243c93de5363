/*
 * Runs coroutines in step with the frame clock. A wait, on suspending, writes its wake time and
 * earliest frame into the coroutine's promise, reading the clock that ClockScope has published.
 * Start runs the first segment and keeps the routine only if it is unfinished; Resume later
 * compares each promise with the clock. The runner owns the handles it keeps and destroys each one
 * when it finishes, loses its owner or is stopped.
 */
#include "engine/scene/Routine.h"

#include <exception>
#include <string>

#include "engine/loop/Clock.h"
#include "engine/platform/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
// The clock of the runner that is resuming or starting a routine; waits read it when they suspend.
const Clock* g_clock = nullptr;

// Puts the previous clock back instead of clearing it, so a routine that starts another one still
// has its clock when it reaches its own next wait.
struct ClockScope {
    explicit ClockScope(const Clock& clock) : previous(g_clock) { g_clock = &clock; }
    ~ClockScope() { g_clock = previous; }
    const Clock* previous;
};
} // namespace

void Routine::promise_type::unhandled_exception()
{
    // Rethrown only to get at the exception's type. Returning normally takes the coroutine to its
    // final suspend point, so done() holds and the runner frees it like a finished one.
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("A routine failed and was stopped: ") + error.what());
    } catch (...) {
        Log::Error("A routine failed and was stopped: unknown error");
    }
}

void WaitForSeconds::await_suspend(Routine::Handle handle) const noexcept
{
    auto& promise = handle.promise();
    promise.unscaled = false;
    promise.wakeTime = (g_clock ? g_clock->time : 0.0) + seconds;
    // Sets the one-frame minimum: WaitForSeconds{0} reached in frame 10 resumes in frame 11 at the
    // earliest.
    promise.wakeFrame = (g_clock ? g_clock->frameCount : 0) + 1;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle handle) const noexcept
{
    auto& promise = handle.promise();
    promise.unscaled = true;
    promise.wakeTime = (g_clock ? g_clock->unscaledTime : 0.0) + seconds;
    promise.wakeFrame = (g_clock ? g_clock->frameCount : 0) + 1;
}

void WaitFrames::await_suspend(Routine::Handle handle) const noexcept
{
    auto& promise = handle.promise();
    promise.unscaled = false;
    // Lies below any clock time from zero up, so the frame number alone decides.
    promise.wakeTime = -1.0;
    // WaitFrames{3} in frame 10 wakes in frame 13; zero or a negative count is treated as 1.
    promise.wakeFrame = (g_clock ? g_clock->frameCount : 0) + (frames < 1 ? 1 : frames);
}

RoutineRunner::RoutineRunner(const Clock& clock) : _clock(clock) {}

RoutineRunner::~RoutineRunner() { Clear(); }

void RoutineRunner::Clear()
{
    for (Entry& entry : _entries) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
    _entries.clear();
}

void RoutineRunner::Start(Component& owner, Routine routine)
{
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return;
    }
    // Run the first segment now, as a started routine does.
    {
        ClockScope scope(_clock);
        handle.resume();
    }
    if (handle.done()) {
        handle.destroy();
        return;
    }
    // A later StopAllRoutines() raises the owner's epoch, and the mismatch with this stored value
    // is what ends the routine in the next Resume.
    _entries.push_back({handle, Handle<Component>(owner), owner._routineEpoch});
}

bool RoutineRunner::IsLive(const Entry& entry) const
{
    Component* owner = entry.owner.Get();
    return owner && owner->_routineEpoch == entry.epoch && !owner->IsDestroyRequested() &&
           owner->gameObject().ActiveInHierarchy();
}

void RoutineRunner::Resume()
{
    ClockScope scope(_clock);
    // Routines started during this pass are appended and wait at least a frame, so the count is fixed.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!_entries[i].handle) {
            continue;
        }
        if (!IsLive(_entries[i])) {
            _entries[i].handle.destroy();
            _entries[i].handle = {};
            continue;
        }
        auto& promise = _entries[i].handle.promise();
        if (_clock.frameCount < promise.wakeFrame) {
            continue;
        }
        const double now = promise.unscaled ? _clock.unscaledTime : _clock.time;
        if (now + Clock::kEpsilon < promise.wakeTime) {
            continue;
        }
        // Copied out because the resumed code may start routines, and the growing vector may then
        // move its entries.
        Routine::Handle handle = _entries[i].handle;
        handle.resume();
        if (handle.done()) {
            handle.destroy();
            _entries[i].handle = {};
        }
    }
    // Finished entries are only blanked during the loop and removed here, which keeps the indices
    // steady.
    std::erase_if(_entries, [](const Entry& e) { return !e.handle; });
}

} // namespace engine
