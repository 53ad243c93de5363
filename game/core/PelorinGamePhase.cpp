#include "game/core/PelorinGamePhase.h"

#include <array>
#include <string>
#include <string_view>

namespace PEL::Definition {

std::string PhaseName(PelorinGamePhase phase)
{
    static constexpr std::array<std::string_view, 12> kNames = {
        "WaitStart", "Ready",    "Draw",  "Playing",  "Shop",     "CashExchange",
        "GameClear", "ShowResult", "ShowResultGameOver", "GameOver", "Settings", "Retry"};
    const auto index = static_cast<std::int32_t>(phase);
    if (index >= 0 && index < static_cast<std::int32_t>(kNames.size())) {
        return std::string(kNames[static_cast<std::size_t>(index)]);
    }
    // Values outside the enumeration are stored like any other; name them by number.
    return std::to_string(index);
}

} // namespace PEL::Definition
