#pragma once

#include <cstdint>

namespace Core::Domain {

/// How strongly the phone vibrates. The int values are what the store holds.
enum class HaptickPower : std::int32_t {
    Low = 0,
    Medium = 1,
    High = 2,
};

} // namespace Core::Domain
