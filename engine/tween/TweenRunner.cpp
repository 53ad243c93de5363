#include "engine/tween/TweenRunner.h"

#include <vector>

#include "engine/loop/Clock.h"
#include "engine/tween/TweenCore.h"

namespace engine {

void TweenRunner::Update()
{
    ++_updating;
    // Only the tweens there at the start of the pass; those added meanwhile wait for the next
    // frame anyway. Indexes, not iterators: callbacks may add tweens and grow the list.
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count && i < _tweens.size(); ++i) {
        // A copy keeps the tween alive while its setter and callback run.
        std::shared_ptr<TweenCore> tween = _tweens[i];
        if (!tween->Active() || tween->CreatedFrame() >= _clock.frameCount) {
            continue;
        }
        tween->Advance(tween->Unscaled() ? _clock.unscaledDeltaTime : _clock.deltaTime);
    }
    --_updating;
    Compact();
}

TweenHandle TweenRunner::Add(std::shared_ptr<TweenCore> tween)
{
    if (!tween) {
        return {};
    }
    tween->_createdFrame = _clock.frameCount;
    TweenHandle handle{tween};
    _tweens.push_back(std::move(tween));
    return handle;
}

std::size_t TweenRunner::ActiveCount() const
{
    std::size_t active = 0;
    for (const auto& tween : _tweens) {
        active += tween->Active() ? 1 : 0;
    }
    return active;
}

void TweenRunner::KillAll(bool complete)
{
    ++_updating;
    // Indexes: a completion callback may add tweens (they survive, being added after the kill).
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count && i < _tweens.size(); ++i) {
        std::shared_ptr<TweenCore> tween = _tweens[i];
        tween->Kill(complete);
    }
    --_updating;
    Compact();
}

void TweenRunner::Compact()
{
    if (_updating == 0) {
        std::erase_if(_tweens, [](const std::shared_ptr<TweenCore>& tween) { return !tween->Active(); });
    }
}

} // namespace engine
