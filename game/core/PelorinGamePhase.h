#pragma once

#include <cstdint>
#include <string>

namespace PEL::Definition {

/// The phases of a stage. The numbers are what the phase holder stores.
enum class PelorinGamePhase : std::int32_t {
    WaitStart = 0,
    Ready = 1,
    Draw = 2,
    Playing = 3,
    Shop = 4,
    CashExchange = 5,
    GameClear = 6,
    ShowResult = 7,
    ShowResultGameOver = 8,
    GameOver = 9,
    Settings = 10,
    Retry = 11,
};

/// The phase's name ("Playing"); a number outside the enumeration reads as its digits.
std::string PhaseName(PelorinGamePhase phase);

} // namespace PEL::Definition
