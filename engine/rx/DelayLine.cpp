#include "engine/rx/DelayLine.h"

#include <cmath>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"

namespace engine::rx::detail {

bool DelayLine::Bind(double seconds, bool unscaled, const char* what)
{
    if (std::isnan(seconds)) {
        Log::Error(std::string(what) + ": the time is not a number; the stream will deliver nothing");
        return false;
    }
    _engine = Engine::TryCurrent();
    if (_engine == nullptr) {
        Log::Error(std::string(what) + ": no engine is running; the stream will deliver nothing");
        return false;
    }
    _seconds = seconds;
    _unscaled = unscaled;
    return true;
}

void DelayLine::Post(std::function<void()> delivery)
{
    if (_engine == nullptr) {
        return;
    }
    // Timers that already ran sit at the front (they run in the order posted); drop them so a
    // long-lived delayed stream keeps a short list.
    while (!_pending.empty() && !_pending.front().IsPending()) {
        _pending.pop_front();
    }
    _pending.push_back(PendingTimer::Start(*_engine, _seconds, _unscaled, std::move(delivery)));
}

void DelayLine::CancelAll()
{
    // Taken out first: cancelling releases callbacks, whose captures may post to this line.
    auto pending = std::move(_pending);
    _pending.clear();
    for (PendingTimer& timer : pending) {
        timer.Cancel();
    }
}

} // namespace engine::rx::detail
