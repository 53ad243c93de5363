#pragma once

#include "engine/rx/Observable.h"

namespace engine::rx {

/// The read-only face of a reactive property: its current value, and the stream of its values
/// (a new subscriber gets the current value at once, then every change).
template <class T>
class IReadOnlyReactiveProperty : public Observable<T> {
public:
    virtual ~IReadOnlyReactiveProperty() = default;
    IReadOnlyReactiveProperty(const IReadOnlyReactiveProperty&) = delete;
    IReadOnlyReactiveProperty& operator=(const IReadOnlyReactiveProperty&) = delete;

    virtual const T& Value() const = 0;

protected:
    explicit IReadOnlyReactiveProperty(Observable<T> stream) : Observable<T>(std::move(stream)) {}
};

} // namespace engine::rx
