#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/rx/IDisposable.h"
#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/rx/Disposable.h"

namespace engine::rx::detail {

/// The subscriber's end of one Subscribe() call: holds the game's callbacks and counts as one live
/// subscription until it stops (disposed or completed) or its source drops it. After it stops it
/// delivers nothing, and the callbacks (and what they captured) are released as soon as none of
/// them is running.
template <class T>
class Sink {
public:
    using NextFn = std::function<void(const T&)>;
    using CompletedFn = std::function<void()>;

    Sink(NextFn onNext, CompletedFn onCompleted) : _onNext(std::move(onNext)), _onCompleted(std::move(onCompleted))
    {
        SubscriptionStarted();
    }
    ~Sink()
    {
        // The source let go without completing (it was destroyed): the subscription ends here.
        if (!_stopped) {
            SubscriptionEnded();
        }
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void SetSubscription(std::weak_ptr<IDisposable> subscription) { _subscription = std::move(subscription); }
    bool IsStopped() const { return _stopped; }

    void Next(const T& value)
    {
        if (_stopped || !_onNext) {
            return;
        }
        Running running(*this);
        _onNext(value);
    }

    void Complete()
    {
        if (_stopped) {
            return;
        }
        MarkStopped();
        {
            Running running(*this);
            if (_onCompleted) {
                _onCompleted();
            }
        }
        // Ends the subscription's other half too (the source link, lifetime ties).
        if (std::shared_ptr<IDisposable> subscription = _subscription.lock()) {
            subscription->Dispose();
        }
    }

    /// The subscription was disposed: nothing more is delivered.
    void Stop()
    {
        if (_stopped) {
            return;
        }
        MarkStopped();
        ReleaseIfIdle();
    }

private:
    /// Marks a callback as running, so that stopping inside it does not free it under its feet.
    struct Running {
        explicit Running(Sink& sink) : sink(sink) { ++sink._running; }
        ~Running()
        {
            --sink._running;
            sink.ReleaseIfIdle();
        }
        Sink& sink;
    };

    void MarkStopped()
    {
        _stopped = true;
        SubscriptionEnded();
    }

    void ReleaseIfIdle()
    {
        if (_stopped && _running == 0) {
            // Moved out first: the captures' destructors may re-enter this sink.
            NextFn onNext = std::exchange(_onNext, nullptr);
            CompletedFn onCompleted = std::exchange(_onCompleted, nullptr);
        }
    }

    NextFn _onNext;
    CompletedFn _onCompleted;
    std::weak_ptr<IDisposable> _subscription;
    int _running = 0;
    bool _stopped = false;
};

/// The handle side of one Subscribe() call: disposing it stops the sink and ends the link to the
/// source. Reads as disposed once the sink stopped or its source dropped it.
template <class T>
class SinkSubscription final : public IDisposable {
public:
    explicit SinkSubscription(std::weak_ptr<Sink<T>> sink) : _sink(std::move(sink)) {}

    /// The link to the source, known once the source's subscribe returned. If the subscription
    /// already ended (the source completed at once), the link is ended right away.
    void SetSourceLink(Disposable link)
    {
        if (DisposeCalled()) {
            link.Dispose();
            return;
        }
        _link = std::move(link);
    }

    bool IsDisposed() const override
    {
        if (DisposeCalled()) {
            return true;
        }
        const std::shared_ptr<Sink<T>> sink = _sink.lock();
        return !sink || sink->IsStopped();
    }

protected:
    void OnDispose() override
    {
        if (std::shared_ptr<Sink<T>> sink = _sink.lock()) {
            sink->Stop();
        }
        Disposable link = std::exchange(_link, {});
        link.Dispose();
    }

private:
    std::weak_ptr<Sink<T>> _sink;
    Disposable _link;
};

} // namespace engine::rx::detail
