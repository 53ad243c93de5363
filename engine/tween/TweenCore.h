#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

/// How a tween with several loops plays each one after the first.
enum class LoopType {
    /// Every loop plays from the start value to the end value again.
    Restart,
    /// Loops alternate direction: start to end, end back to start, and so on.
    Yoyo,
};

/// The state of one tween, shared by the runner (which owns it) and its handles (which watch it).
/// The value itself is reached only through the derived TweenOf<T>, so the runner stays untyped.
///
/// Timing: a tween takes part in the first tween update of a frame after the one it was created
/// in. Time then counts from that update: first the delay, then `loops` plays of `duration`
/// (scaled time, or unscaled if asked). The start value is read when the delay has passed, not at
/// creation. Once every loop has played the final value is set exactly and the completion
/// callback runs, once.
class TweenCore {
public:
    explicit TweenCore(double duration);
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Options (see TweenHandle for their contracts).
    void SetDelay(double seconds);
    void SetEase(Ease ease) { _ease = ease; }
    void SetLoops(int loops, LoopType type);
    void SetUnscaled(bool unscaled) { _unscaled = unscaled; }
    void SetOnComplete(std::function<void()> callback) { _onComplete = std::move(callback); }
    void SetLink(ObjectId target)
    {
        _link = target;
        _hasLink = true;
    }
    void SetPaused(bool paused) { _paused = paused; }

    Ease GetEase() const { return _ease; }
    int Loops() const { return _loops; }
    LoopType GetLoopType() const { return _loopType; }
    bool Unscaled() const { return _unscaled; }
    bool Paused() const { return _paused; }
    /// Not yet completed or killed.
    bool Active() const { return !_done; }
    /// Past its delay: the start value has been read.
    bool Started() const { return _started; }
    std::int64_t CreatedFrame() const { return _createdFrame; }
    /// True when the tween has a linked object and that object is gone.
    bool LinkGone() const { return _hasLink && Object::Lookup(_link) == nullptr; }

    /// Advances by `seconds` of the tween's time base. Called by the runner only. A tween whose
    /// linked object is gone ends silently here, without touching its target.
    void Advance(double seconds);
    /// Ends the tween. With `complete`, it first jumps to its final value and calls back (unless
    /// its linked object is gone). A tween that has ended already ignores this.
    void Kill(bool complete);

protected:
    /// Reads the target's current value as the start (or, for a From tween, as the end).
    virtual void Capture() = 0;
    /// Sets the target to the value at eased progress `progress` (0 start, 1 end).
    virtual void Apply(float progress) = 0;

private:
    friend class TweenRunner;
    void ApplyPlayTime();
    void Finish();

    double _duration;
    double _delayLeft = 0.0;
    double _playTime = 0.0;
    std::int64_t _createdFrame = 0;
    int _loops = 1;
    std::int64_t _zeroLengthLoops = 0;
    LoopType _loopType = LoopType::Restart;
    Ease _ease = Ease::OutQuad;
    std::function<void()> _onComplete;
    ObjectId _link{};
    bool _hasLink = false;
    bool _unscaled = false;
    bool _paused = false;
    bool _started = false;
    bool _done = false;
    bool _killed = false;
    bool _finishing = false;
};

/// A tween of a value of type T (float, glm::vec2/3/4) through a getter and a setter.
template <class T>
class TweenOf final : public TweenCore {
public:
    TweenOf(std::function<T()> getter, std::function<void(T)> setter, T target, double duration, bool from)
        : TweenCore(duration), _getter(std::move(getter)), _setter(std::move(setter)),
          _target(target), _from(from)
    {
    }

protected:
    void Capture() override
    {
        const T current = _getter();
        _start = _from ? _target : current;
        _end = _from ? current : _target;
    }
    // start * (1 - p) + end * p gives both ends exactly.
    void Apply(float progress) override { _setter(_start * (1.0f - progress) + _end * progress); }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _target;
    T _start{};
    T _end{};
    bool _from;
};

} // namespace engine
