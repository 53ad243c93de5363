#pragma once

#include <cstdint>

namespace GPM {

/// Writes the scene's game phase.
class IGamePhaseController {
public:
    virtual ~IGamePhaseController() = default;

    /// Stores the phase (any enumeration whose values convert to a 32-bit int). Writing the
    /// current phase does nothing; subscribers are told inside the write.
    template <class T>
    void SetPhase(T phase)
    {
        SetPhaseValue(static_cast<std::int32_t>(phase));
    }

protected:
    virtual void SetPhaseValue(std::int32_t phase) = 0;
};

} // namespace GPM
