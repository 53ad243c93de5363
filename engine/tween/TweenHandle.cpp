/*
 * Forwards fluent tween options to a TweenCore that the handle refers to only weakly. Each option
 * locks the core, applies the change if the tween is still active, and returns a copy of the
 * handle, so a chain of calls goes on harmlessly after the tween has ended. Changes land in the
 * shared core, so copies of a handle act on one tween.
 */
#include "engine/tween/TweenHandle.h"

#include <cmath>
#include <string>

#include "engine/platform/Log.h"

namespace engine {

TweenHandle TweenHandle::SetDelay(double seconds) const
{
    // The finite test is needed for NaN, which would pass a plain `seconds < 0.0` check.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        Log::Warning("Tween SetDelay: delay " + std::to_string(seconds) + " is not a time; using 0");
        seconds = 0.0;
    }
    if (auto core = Lock(); core && core->Active()) {
        core->SetDelay(seconds);
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const
{
    if (auto core = Lock(); core && core->Active()) {
        core->SetEase(ease);
    }
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const
{
    // Zero is passed on unchanged: -5 becomes 1, while -1, 0 and 3 reach the core as given.
    if (loops < -1) {
        Log::Warning("Tween SetLoops: loop count " + std::to_string(loops) +
                     " is invalid (use -1 for endless, or a count of 1 or more); playing once");
        loops = 1;
    }
    if (auto core = Lock(); core && core->Active()) {
        core->SetLoops(loops, type);
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const
{
    if (auto core = Lock(); core && core->Active()) {
        core->SetOnComplete(std::move(callback));
    }
    return *this;
}

TweenHandle TweenHandle::SetUnscaled(bool unscaled) const
{
    if (auto core = Lock(); core && core->Active()) {
        core->SetUnscaled(unscaled);
    }
    return *this;
}

TweenHandle TweenHandle::SetLink(const Object& target) const
{
    if (auto core = Lock(); core && core->Active()) {
        core->SetLink(target.Id());
    }
    return *this;
}

TweenHandle TweenHandle::Pause() const
{
    if (auto core = Lock(); core && core->Active()) {
        core->SetPaused(true);
    }
    return *this;
}

TweenHandle TweenHandle::Play() const
{
    if (auto core = Lock(); core && core->Active()) {
        core->SetPaused(false);
    }
    return *this;
}

void TweenHandle::Kill(bool complete) const
{
    // Hold the tween while it runs its setter and callback.
    if (auto core = Lock()) {
        // Unlike the options, this leaves the Active() test to the core.
        core->Kill(complete);
    }
}

bool TweenHandle::IsActive() const
{
    auto core = Lock();
    return core && core->Active();
}

bool TweenHandle::IsPlaying() const
{
    auto core = Lock();
    return core && core->Active() && !core->Paused();
}

} // namespace engine
