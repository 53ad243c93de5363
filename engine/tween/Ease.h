#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace engine {

/// Easing curves by Robert Penner's formulas: each maps the linear progress t in [0, 1] of a tween
/// to the eased progress, 0 at t = 0 and 1 at t = 1 (Back and Elastic overshoot in between).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Every curve, in declaration order (for listing the valid names in an error message).
const std::array<Ease, 31>& AllEases();

/// The eased progress at `t`; t is clamped to [0, 1] (NaN counts as 0), so the ends are exact.
float Evaluate(Ease ease, float t);

/// The curve's name as content files spell it ("OutBounce").
std::string_view EaseName(Ease ease);

/// The curve named `name` (exact spelling, as EaseName gives it), or nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

} // namespace engine
