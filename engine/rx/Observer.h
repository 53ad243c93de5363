#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace engine::rx {

/// The receiving end a stream delivers to: a value callback and a completion callback. Copies
/// share the same callbacks. Used by sources and operators; game code subscribes with lambdas
/// through Observable::Subscribe instead.
template <class T>
class Observer {
public:
    using NextFn = std::function<void(const T&)>;
    using CompletedFn = std::function<void()>;

    Observer() = default;
    Observer(NextFn onNext, CompletedFn onCompleted)
        : _callbacks(std::make_shared<const Callbacks>(Callbacks{std::move(onNext), std::move(onCompleted)}))
    {
    }

    void OnNext(const T& value) const
    {
        // A local copy keeps the callbacks alive even if the call ends the subscription that owns them.
        if (std::shared_ptr<const Callbacks> callbacks = _callbacks; callbacks && callbacks->onNext) {
            callbacks->onNext(value);
        }
    }

    void OnCompleted() const
    {
        if (std::shared_ptr<const Callbacks> callbacks = _callbacks; callbacks && callbacks->onCompleted) {
            callbacks->onCompleted();
        }
    }

    explicit operator bool() const { return _callbacks != nullptr; }

private:
    struct Callbacks {
        NextFn onNext;
        CompletedFn onCompleted;
    };
    std::shared_ptr<const Callbacks> _callbacks;
};

} // namespace engine::rx
