#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Object;

/// A weak reference to a tween, with fluent options:
///
///     Tween::To(getter, setter, 1.0f, 0.3).SetDelay(0.5).SetEase(Ease::OutBack).OnComplete(fn);
///
/// Every call on a handle whose tween has completed or been killed (or on an empty handle) does
/// nothing. Options may be set at any time; each takes effect from the next tween update.
/// Handles are cheap to copy and never keep a tween running.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenCore> core) : _core(std::move(core)) {}

    /// Waits this long (seconds of the tween's time base) before starting. Ignored once the delay
    /// has passed; a negative or non-finite delay is logged and counts as 0.
    TweenHandle SetDelay(double seconds) const;
    /// The easing curve (default OutQuad).
    TweenHandle SetEase(Ease ease) const;
    /// `loops` plays in all (-1: forever; 0 and 1: once); Yoyo alternates direction each play.
    /// Counts below -1 are logged and play once.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    /// Called once, after the final loop, or by Kill(true); never for an endless tween left to run,
    /// one killed without completing, or one whose linked object is gone. Replaces an earlier
    /// callback. It may start and kill tweens, this one included.
    TweenHandle OnComplete(std::function<void()> callback) const;
    /// Counts unscaled time (goes on at time scale 0) instead of scaled time.
    TweenHandle SetUnscaled(bool unscaled = true) const;
    /// Ties the tween to an object or component: once that is destroyed, the tween ends silently
    /// (no callback) without calling its getter or setter again.
    TweenHandle SetLink(const Object& target) const;
    /// Stops the tween's clock until Play().
    TweenHandle Pause() const;
    TweenHandle Play() const;

    /// Ends the tween where it is, without a callback. With `complete`, it first jumps to its
    /// final value (end value; start value after an even number of yoyo plays) and calls back.
    void Kill(bool complete = false) const;

    /// Not yet completed or killed.
    bool IsActive() const;
    /// Active and not paused.
    bool IsPlaying() const;
    /// Same as IsActive().
    explicit operator bool() const { return IsActive(); }

private:
    std::shared_ptr<TweenCore> Lock() const { return _core.lock(); }

    std::weak_ptr<TweenCore> _core;
};

} // namespace engine
