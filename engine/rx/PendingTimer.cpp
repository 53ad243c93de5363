#include "engine/rx/PendingTimer.h"

#include <utility>

#include "engine/loop/Engine.h"

namespace engine::rx {

PendingTimer PendingTimer::Start(Engine& engine, double seconds, bool unscaled, std::function<void()> callback)
{
    PendingTimer timer;
    auto queued = std::make_shared<char>(0);
    timer._engine = &engine;
    timer._queued = queued;
    timer._id = engine.Timers().After(
        seconds, [queued, callback = std::move(callback)] { callback(); }, unscaled);
    return timer;
}

void PendingTimer::Cancel()
{
    // The token lives inside the queued callback, which dies with the queue: while it can be
    // locked, the engine and its queue exist.
    if (!_queued.expired()) {
        _engine->Timers().Cancel(_id);
    }
    _queued.reset();
}

bool PendingTimer::IsPending() const { return !_queued.expired() && _engine->Timers().IsPending(_id); }

} // namespace engine::rx
