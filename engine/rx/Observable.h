#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/rx/DelayLine.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/Observer.h"
#include "engine/rx/Sink.h"

namespace engine::rx {

/// A stream of values of type T that can be subscribed to. Delivery is synchronous, on the main
/// thread. An Observable is a cheap value: copies describe the same stream. Operators return new
/// streams and compose left to right:
///
///     phase.Where([](Phase p) { return p == Phase::Clear; }).Delay(0.5).Subscribe([this](Phase) { Show(); })
///         .AddTo(*this);
///
/// Each Subscribe() on an operator chain subscribes the whole chain anew. A default-constructed
/// Observable never delivers anything.
template <class T>
class Observable {
    static_assert(!std::is_void_v<T> && !std::is_reference_v<T>, "Observable<T>: use a value type (Unit for 'void')");

public:
    /// What a stream does for one subscriber: start delivering to `observer`, and return the handle
    /// that stops it. The handle must not own the observer (the source does), or nothing ends.
    using SubscribeFn = std::function<Disposable(Observer<T>)>;

    Observable() = default;

    /// A stream from its subscribe function (for sources and custom operators).
    static Observable Create(SubscribeFn subscribe) { return Observable(std::move(subscribe)); }

    /// Subscribes the game's callbacks. `onNext` takes `const T&` (or nothing, to ignore the
    /// value); `onCompleted` takes nothing. Keep the result: dispose it, or tie it with AddTo.
    template <class OnNext>
    [[nodiscard("keep the subscription: Dispose() it or tie it with AddTo")]] Disposable Subscribe(OnNext onNext) const
    {
        return Subscribe(std::move(onNext), std::function<void()>());
    }
    template <class OnNext, class OnCompleted>
    [[nodiscard("keep the subscription: Dispose() it or tie it with AddTo")]] Disposable Subscribe(
        OnNext onNext, OnCompleted onCompleted) const;

    /// Subscribes a raw observer, without the bookkeeping of Subscribe (no live count, no stop
    /// guard). For operators built on top of a stream.
    Disposable SubscribeObserver(Observer<T> observer) const
    {
        return _subscribe ? (*_subscribe)(std::move(observer)) : Disposable();
    }

    /// This stream as a plain Observable (drops the source type, e.g. to hand out read-only).
    Observable<T> AsObservable() const { return *this; }

    /// The values for which `predicate(value)` is true.
    template <class Predicate>
    Observable<T> Where(Predicate predicate) const;

    /// Each value mapped through `selector`.
    template <class Selector>
    auto Select(Selector selector) const -> Observable<std::decay_t<std::invoke_result_t<Selector&, const T&>>>;

    /// Each value, and the completion, `seconds` later (scaled time unless `unscaled`: at time scale
    /// 0 a delayed value stands still). Never in the same frame: a delay of 0 delivers on the next
    /// frame. Disposing the subscription cancels every pending delivery.
    Observable<T> Delay(double seconds, bool unscaled = false) const;

    /// The values after the first `count`.
    Observable<T> Skip(std::int64_t count) const;

    /// The first `count` values, then completion (the source subscription ends at once).
    Observable<T> Take(std::int64_t count) const;

    /// The first value, then completion.
    Observable<T> First() const { return Take(1); }

protected:
    explicit Observable(SubscribeFn subscribe)
        : _subscribe(subscribe ? std::make_shared<const SubscribeFn>(std::move(subscribe)) : nullptr)
    {
    }

private:
    template <class U>
    friend class Observable;

    template <class F>
    static std::function<void(const T&)> AdaptNext(F onNext)
    {
        if constexpr (std::is_invocable_v<F&, const T&>) {
            return std::function<void(const T&)>(std::move(onNext));
        } else {
            static_assert(std::is_invocable_v<F&>, "Subscribe: the callback must take (const T&) or nothing");
            return [onNext = std::move(onNext)](const T&) mutable { onNext(); };
        }
    }

    std::shared_ptr<const SubscribeFn> _subscribe;
};

// --- Subscribe ----------------------------------------------------------------------------------

template <class T>
template <class OnNext, class OnCompleted>
Disposable Observable<T>::Subscribe(OnNext onNext, OnCompleted onCompleted) const
{
    static_assert(std::is_invocable_v<OnCompleted&>, "Subscribe: the completion callback takes nothing");
    auto sink = std::make_shared<detail::Sink<T>>(AdaptNext(std::move(onNext)), std::function<void()>(std::move(onCompleted)));
    auto subscription = std::make_shared<detail::SinkSubscription<T>>(sink);
    sink->SetSubscription(subscription);
    // The source owns the sink through this observer; the handle only points at it.
    Disposable link = SubscribeObserver(Observer<T>([sink](const T& value) { sink->Next(value); },
                                                    [sink] { sink->Complete(); }));
    subscription->SetSourceLink(std::move(link));
    return Disposable(subscription);
}

// --- Operators ----------------------------------------------------------------------------------

template <class T>
template <class Predicate>
Observable<T> Observable<T>::Where(Predicate predicate) const
{
    static_assert(std::is_invocable_r_v<bool, Predicate&, const T&>, "Where: the predicate takes (const T&) and returns bool");
    return Create([source = *this, predicate = std::move(predicate)](Observer<T> down) {
        return source.SubscribeObserver(Observer<T>(
            [down, predicate](const T& value) mutable {
                if (predicate(value)) {
                    down.OnNext(value);
                }
            },
            [down] { down.OnCompleted(); }));
    });
}

template <class T>
template <class Selector>
auto Observable<T>::Select(Selector selector) const -> Observable<std::decay_t<std::invoke_result_t<Selector&, const T&>>>
{
    using U = std::decay_t<std::invoke_result_t<Selector&, const T&>>;
    static_assert(!std::is_void_v<U>, "Select: the selector must return a value (use Unit for 'it happened')");
    return Observable<U>::Create([source = *this, selector = std::move(selector)](Observer<U> down) {
        return source.SubscribeObserver(
            Observer<T>([down, selector](const T& value) mutable { down.OnNext(selector(value)); },
                        [down] { down.OnCompleted(); }));
    });
}

template <class T>
Observable<T> Observable<T>::Delay(double seconds, bool unscaled) const
{
    return Create([source = *this, seconds, unscaled](Observer<T> down) -> Disposable {
        struct State {
            detail::DelayLine line;
            Observer<T> down;
            Disposable upstream;
            bool ended = false;

            void End()
            {
                ended = true;
                line.CancelAll();
                down = {};
            }
        };
        auto state = std::make_shared<State>();
        if (!state->line.Bind(seconds, unscaled, "Delay")) {
            return {};
        }
        state->down = std::move(down);
        // The source holds the state while it is subscribed; each pending delivery holds it until
        // it runs; the handle only points at it.
        state->upstream = source.SubscribeObserver(Observer<T>(
            [state](const T& value) {
                if (!state->ended) {
                    state->line.Post([state, value] {
                        if (!state->ended) {
                            state->down.OnNext(value);
                        }
                    });
                }
            },
            [state] {
                if (!state->ended) {
                    state->line.Post([state] {
                        if (!state->ended) {
                            const Observer<T> down = state->down;
                            state->End();
                            down.OnCompleted();
                        }
                    });
                }
            }));
        return Disposable::Create([weak = std::weak_ptr<State>(state)] {
            if (std::shared_ptr<State> live = weak.lock()) {
                Disposable upstream = std::exchange(live->upstream, {});
                live->End();
                upstream.Dispose();
            }
        });
    });
}

template <class T>
Observable<T> Observable<T>::Skip(std::int64_t count) const
{
    return Create([source = *this, count](Observer<T> down) {
        auto skipped = std::make_shared<std::int64_t>(0);
        return source.SubscribeObserver(Observer<T>(
            [down, skipped, count](const T& value) {
                if (*skipped < count) {
                    ++*skipped;
                } else {
                    down.OnNext(value);
                }
            },
            [down] { down.OnCompleted(); }));
    });
}

template <class T>
Observable<T> Observable<T>::Take(std::int64_t count) const
{
    return Create([source = *this, count](Observer<T> down) -> Disposable {
        if (count <= 0) {
            down.OnCompleted();
            return {};
        }
        struct State {
            std::int64_t left;
            Disposable upstream;
            bool done = false;
        };
        auto state = std::make_shared<State>(State{count, {}, false});
        Disposable upstream = source.SubscribeObserver(Observer<T>(
            [down, state](const T& value) {
                if (state->done) {
                    return;
                }
                if (--state->left > 0) {
                    down.OnNext(value);
                    return;
                }
                state->done = true;
                down.OnNext(value);
                down.OnCompleted();
                // Empty while the source is still inside its subscribe (a replayed value); ended below.
                std::exchange(state->upstream, {}).Dispose();
            },
            [down, state] {
                if (!state->done) {
                    state->done = true;
                    down.OnCompleted();
                }
            }));
        if (state->done) {
            upstream.Dispose();
        } else {
            state->upstream = upstream;
        }
        return upstream;
    });
}

} // namespace engine::rx
