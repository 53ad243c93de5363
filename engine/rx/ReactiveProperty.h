#pragma once

#include <concepts>
#include <memory>
#include <utility>

#include "engine/rx/IReadOnlyReactiveProperty.h"
#include "engine/rx/SubjectCore.h"

namespace engine::rx {

/// A value that tells its subscribers when it changes. A new subscriber gets the current value at
/// once (inside Subscribe); then each SetValue that changes the value (by ==) delivers it to every
/// subscriber, synchronously, before SetValue returns. Writing an equal value delivers nothing.
/// A subscriber may write the property from inside a delivery: the new value is delivered to
/// everyone at once, inside that write, and the outer delivery then goes on with the value it had.
/// Destroying the property ends every subscription (without completion).
template <class T>
    requires std::equality_comparable<T> && std::copy_constructible<T>
class ReactiveProperty final : public IReadOnlyReactiveProperty<T> {
public:
    ReactiveProperty()
        requires std::default_initializable<T>
        : ReactiveProperty(T{})
    {
    }
    explicit ReactiveProperty(T initial) : ReactiveProperty(std::make_shared<Core>(std::move(initial))) {}
    ~ReactiveProperty() override { _core->Close(); }

    const T& Value() const override { return _core->value; }

    /// Stores `value` and, if it differs from the current one, delivers it to every subscriber.
    void SetValue(T value)
    {
        if (_core->value == value) {
            return;
        }
        Publish(std::move(value));
    }

    /// Stores `value` and delivers it even if it equals the current one.
    void SetValueAndForceNotify(T value) { Publish(std::move(value)); }

    bool HasObservers() const { return _core->ObserverCount() > 0; }
    std::size_t ObserverCount() const { return _core->ObserverCount(); }

private:
    struct Core : detail::SubjectCore<T> {
        explicit Core(T initial) : value(std::move(initial)) {}
        T value;
    };

    explicit ReactiveProperty(std::shared_ptr<Core> core)
        : IReadOnlyReactiveProperty<T>(Observable<T>::Create([weak = std::weak_ptr<Core>(core)](Observer<T> observer) {
              if (std::shared_ptr<Core> live = weak.lock()) {
                  // A copy: the subscriber may write the property while it reads the replayed value.
                  const T current = live->value;
                  return live->Add(std::move(observer), &current);
              }
              return Disposable();
          })),
          _core(std::move(core))
    {
    }

    void Publish(T value)
    {
        _core->value = std::move(value);
        // Each delivery sees the value of its own write, even if a subscriber writes again.
        const T written = _core->value;
        _core->Next(written);
    }

    std::shared_ptr<Core> _core;
};

} // namespace engine::rx
