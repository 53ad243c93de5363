#pragma once

namespace engine::rx {

/// The value of a stream that only says "it happened" (a click, a timer, a phase reached).
struct Unit {
    friend constexpr bool operator==(Unit, Unit) = default;
};

} // namespace engine::rx
