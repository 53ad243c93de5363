#pragma once

#include <concepts>
#include <memory>

#include "engine/rx/Observable.h"
#include "engine/rx/SubjectCore.h"
#include "engine/rx/Unit.h"

namespace engine::rx {

/// A stream the owner pushes values into. Every subscriber present when OnNext is called gets the
/// value, synchronously and in subscription order. Subscribing or disposing from inside a delivery
/// is safe: a new subscriber first gets the next value, a disposed one gets nothing more. After
/// OnCompleted, values are ignored and new subscribers are completed at once. Destroying the
/// subject ends every subscription (without completion); streams taken from it stay safe to use
/// and deliver nothing.
template <class T>
class Subject : public Observable<T> {
public:
    Subject() : Subject(std::make_shared<detail::SubjectCore<T>>()) {}
    ~Subject() { _core->Close(); }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) { _core->Next(value); }
    /// For unit streams: `clicked.OnNext()`.
    void OnNext()
        requires std::same_as<T, Unit>
    {
        _core->Next(Unit{});
    }
    void OnCompleted() { _core->Complete(); }

    bool IsCompleted() const { return _core->IsCompleted(); }
    bool HasObservers() const { return _core->ObserverCount() > 0; }
    std::size_t ObserverCount() const { return _core->ObserverCount(); }

private:
    explicit Subject(std::shared_ptr<detail::SubjectCore<T>> core)
        : Observable<T>(Observable<T>::Create([weak = std::weak_ptr<detail::SubjectCore<T>>(core)](Observer<T> observer) {
              if (std::shared_ptr<detail::SubjectCore<T>> live = weak.lock()) {
                  return live->Add(std::move(observer));
              }
              return Disposable();
          })),
          _core(std::move(core))
    {
    }

    std::shared_ptr<detail::SubjectCore<T>> _core;
};

} // namespace engine::rx
