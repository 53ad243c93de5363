#pragma once

#include "game/flow/HaptickPower.h"

namespace Core::Domain {

/// The player's haptic-power choice.
class IWardrobe {
public:
    virtual ~IWardrobe() = default;

    /// The current choice.
    virtual ::Core::Domain::HaptickPower HaptickPower() const = 0;
    /// Makes `skin` the current choice and stores it (saved at once).
    virtual void SelectedPower(::Core::Domain::HaptickPower skin) = 0;
};

} // namespace Core::Domain
