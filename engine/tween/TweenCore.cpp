#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Clock.h"

namespace engine {
namespace {

double NonNegativeFinite(double seconds) { return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0; }

} // namespace

TweenCore::TweenCore(double duration) : _duration(NonNegativeFinite(duration)) {}

void TweenCore::SetDelay(double seconds)
{
    // Once the delay has passed the tween is playing; a new delay would have nothing to wait for.
    if (!_started) {
        _delayLeft = NonNegativeFinite(seconds);
    }
}

void TweenCore::SetLoops(int loops, LoopType type)
{
    _loops = loops == -1 ? -1 : std::max(1, loops);
    _loopType = type;
}

void TweenCore::Advance(double seconds)
{
    if (_done) {
        return;
    }
    if (LinkGone()) {
        // The object it moves is gone: end without a callback and without touching it.
        _done = true;
        _killed = true;
        _onComplete = nullptr;
        return;
    }
    if (_paused) {
        return;
    }

    // The delay first; the time left over in this update already counts as playing time.
    double time = std::max(0.0, seconds);
    if (!_started) {
        if (_delayLeft > time + Clock::kEpsilon) {
            _delayLeft -= time;
            return;
        }
        time = std::max(0.0, time - _delayLeft);
        _delayLeft = 0.0;
        _started = true;
        Capture();
        if (_done) {
            return; // the getter killed it
        }
    }
    _playTime += time;
    ApplyPlayTime();
}

void TweenCore::ApplyPlayTime()
{
    if (_duration <= 0.0) {
        if (_loops != -1) {
            Finish();
            return;
        }
        // Endless loops of no length: one loop per update, so a yoyo still alternates.
        const bool backwards = _loopType == LoopType::Yoyo && _zeroLengthLoops % 2 == 1;
        ++_zeroLengthLoops;
        Apply(backwards ? 0.0f : 1.0f);
        return;
    }

    if (_loops == -1) {
        // Keep endless play time within two loops: the same values, no precision lost over hours.
        const double cycle = 2.0 * _duration;
        if (_playTime >= cycle) {
            _playTime = std::fmod(_playTime, cycle);
        }
    }
    // Loops are counted with the clock's tolerance, so 30 frames of 1/60 s play 0.5 s exactly.
    const double loopsDone = std::floor((_playTime + Clock::kEpsilon) / _duration);
    if (_loops != -1 && loopsDone >= static_cast<double>(_loops)) {
        Finish();
        return;
    }
    const auto loop = static_cast<std::int64_t>(loopsDone);
    const double local = std::clamp(_playTime - static_cast<double>(loop) * _duration, 0.0, _duration);
    double t = local / _duration;
    if (_loopType == LoopType::Yoyo && loop % 2 == 1) {
        t = 1.0 - t; // the way back retraces the curve
    }
    Apply(Evaluate(_ease, static_cast<float>(t)));
}

void TweenCore::Finish()
{
    _done = true;
    // An even number of yoyo plays ends where it began.
    const bool endsAtStart = _loops != -1 && _loopType == LoopType::Yoyo && _loops % 2 == 0;
    _finishing = true;
    Apply(endsAtStart ? 0.0f : 1.0f);
    _finishing = false;
    std::function<void()> callback = std::move(_onComplete);
    _onComplete = nullptr;
    if (_killed) {
        return; // killed by its own setter
    }
    if (callback) {
        callback();
    }
}

void TweenCore::Kill(bool complete)
{
    if (_finishing) {
        // Called from the final setter: a plain kill still cancels the callback.
        _killed = _killed || !complete;
        return;
    }
    if (_done) {
        return;
    }
    if (!complete || LinkGone()) {
        _done = true;
        _killed = true;
        _onComplete = nullptr;
        return;
    }
    if (!_started) {
        // Not yet started: the start value is read now, so a yoyo can end where it began.
        _started = true;
        Capture();
        if (_done) {
            return;
        }
    }
    Finish();
}

} // namespace engine
