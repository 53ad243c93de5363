#pragma once

#include <cstdint>

#include "engine/rx/Observable.h"

namespace GPM {

/// Reads the scene's game phase: the current value on subscription, then every change.
class IGamePhasePresenter {
public:
    virtual ~IGamePhasePresenter() = default;

    /// The phase as integers.
    virtual engine::rx::Observable<std::int32_t> ObservablePhase() const = 0;

    /// The same stream converted to the enumeration T.
    template <class T>
    engine::rx::Observable<T> ObservablePhase() const
    {
        return ObservablePhase().Select([](const std::int32_t& value) { return static_cast<T>(value); });
    }

    /// The current phase converted to T.
    template <class T>
    T Phase() const
    {
        return static_cast<T>(PhaseValue());
    }

protected:
    virtual std::int32_t PhaseValue() const = 0;
};

} // namespace GPM
