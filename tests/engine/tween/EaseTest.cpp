/*
 * Checks the easing functions at fixed times, with no engine or other set-up. A table of known
 * points pins curves between their ends, where a wrong formula would show. Loops over AllEases()
 * then check the rules every listed curve must keep: exact end values, clamped input, and a name
 * that parses back to the same curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;

// One sample: the curve at time fraction t should give expected, which may leave 0 to 1, as InBack
// does at 0.5 with -0.0876975.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// Values worked out by hand from Penner's formulas (c1 = 1.70158 for Back, period 1/3 for
// Elastic), at the midpoint and, for the two-part curves, in their first half.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f, 0.5f},
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::InSine, 0.5f, 0.29289322f},
    {Ease::OutSine, 0.5f, 0.70710678f},
    {Ease::InOutSine, 0.5f, 0.5f},
    {Ease::InOutSine, 0.25f, 0.14644661f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::OutQuad, 0.25f, 0.4375f},
    {Ease::InOutQuad, 0.5f, 0.5f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.5f, 0.5f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.5f, 0.5f},
    {Ease::InOutQuart, 0.25f, 0.03125f},
    {Ease::InQuint, 0.5f, 0.03125f},
    {Ease::OutQuint, 0.5f, 0.96875f},
    {Ease::InOutQuint, 0.5f, 0.5f},
    {Ease::InOutQuint, 0.25f, 0.015625f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.5f, 0.5f},
    {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InCirc, 0.5f, 0.13397460f},
    {Ease::OutCirc, 0.5f, 0.86602540f},
    {Ease::InOutCirc, 0.5f, 0.5f},
    {Ease::InOutCirc, 0.25f, 0.06698730f},
    {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::InOutElastic, 0.5f, 0.5f},
    {Ease::InOutElastic, 0.25f, 0.01196944f},
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.5f, 0.5f},
    {Ease::InOutBack, 0.25f, -0.09968184f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 0.25f, 0.47265625f},
    {Ease::OutBounce, 0.9f, 0.988125f},
    {Ease::InOutBounce, 0.5f, 0.5f},
    {Ease::InOutBounce, 0.25f, 0.1171875f},
};

TEST(EaseTest, CurvesMatchKnownValues)
{
    for (const EaseCase& c : kCases) {
        // The tolerance absorbs float rounding and the rounded constants. For OutQuad at 0.25 the
        // sum is 1 - 0.75 * 0.75 = 0.4375.
        EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 2e-6f)
            << engine::EaseName(c.ease) << " at t = " << c.t;
    }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly)
{
    for (Ease ease : engine::AllEases()) {
        // Exact on purpose: a plain formula can miss its ends, as 2^(10t - 10) gives about 0.001
        // at t = 0.
        EXPECT_EQ(engine::Evaluate(ease, 0.0f), 0.0f) << engine::EaseName(ease);
        EXPECT_EQ(engine::Evaluate(ease, 1.0f), 1.0f) << engine::EaseName(ease);
        // Outside [0, 1] (a frame overshooting the end) and NaN clamp to the ends.
        EXPECT_EQ(engine::Evaluate(ease, -0.5f), 0.0f) << engine::EaseName(ease);
        EXPECT_EQ(engine::Evaluate(ease, 1.5f), 1.0f) << engine::EaseName(ease);
        // NaN compares false with everything, so an ordinary clamp would let it through.
        EXPECT_EQ(engine::Evaluate(ease, std::nanf("")), 0.0f) << engine::EaseName(ease);
    }
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRefused)
{
    for (Ease ease : engine::AllEases()) {
        const auto parsed = engine::EaseFromName(engine::EaseName(ease));
        // ASSERT leaves the test here, because the next line may not dereference an empty
        // optional.
        ASSERT_TRUE(parsed.has_value()) << engine::EaseName(ease);
        EXPECT_EQ(*parsed, ease);
    }
    EXPECT_EQ(engine::EaseFromName("OutBounce"), Ease::OutBounce);
    // Matching is exact: another case or a trailing space makes the name unknown.
    EXPECT_FALSE(engine::EaseFromName("outbounce").has_value());
    EXPECT_FALSE(engine::EaseFromName("OutBounce ").has_value());
    EXPECT_FALSE(engine::EaseFromName("").has_value());
    EXPECT_FALSE(engine::EaseFromName("Unknown").has_value());
}

} // namespace
