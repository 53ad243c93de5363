/*
 * Turns linear tween progress into eased progress and maps curves to their names and back.
 * Evaluate settles the ends and NaN itself, then hands the open interval to Curve, which computes
 * in double. The name lookups and the list of curves all draw on one constant table, so a new
 * curve needs an enumerator, a case in Curve, a table row and a larger array size.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;

// Back: the overshoot constant of Penner's curves (about 10 % past the end).
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;
// Elastic: one period of the oscillation, as a fraction of the tween.
constexpr double kElastic = 2.0 * kPi / 3.0;
// The in-out formula multiplies t by 20, so one swing takes 4.5 / 20 = 0.225 of the tween, against
// 3 / 10 = 0.3 for the one-way curves.
constexpr double kElasticInOut = 2.0 * kPi / 4.5;

double OutBounce(double t)
{
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) {
        return n * t * t;
    }
    if (t < 2.0 / d) {
        // Measures t from the low point of this bounce, midway between 1 / d and 2 / d, where the
        // value dips to 0.75.
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Penner's curves on 0 < t < 1 (the ends are handled by the caller).
double Curve(Ease ease, double t)
{
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0 - std::cos(t * kPi / 2.0);
    case Ease::OutSine: return std::sin(t * kPi / 2.0);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0) / 2.0;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0 - (1.0 - t) * (1.0 - t);
    // The second half mirrors the first about (0.5, 0.5): t = 0.25 gives 2 * 0.0625 = 0.125, and t
    // = 0.75 gives 1 - 0.5^2 / 2 = 0.875. The higher powers follow the same pattern.
    case Ease::InOutQuad: return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0 - std::pow(1.0 - t, 3.0);
    case Ease::InOutCubic: return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    case Ease::InQuart: return std::pow(t, 4.0);
    case Ease::OutQuart: return 1.0 - std::pow(1.0 - t, 4.0);
    case Ease::InOutQuart: return t < 0.5 ? 8.0 * std::pow(t, 4.0) : 1.0 - std::pow(-2.0 * t + 2.0, 4.0) / 2.0;
    case Ease::InQuint: return std::pow(t, 5.0);
    case Ease::OutQuint: return 1.0 - std::pow(1.0 - t, 5.0);
    case Ease::InOutQuint: return t < 0.5 ? 16.0 * std::pow(t, 5.0) : 1.0 - std::pow(-2.0 * t + 2.0, 5.0) / 2.0;
    // At t = 0 this would give 2^-10, about 0.001, not 0; the exact ends come from Evaluate.
    case Ease::InExpo: return std::pow(2.0, 10.0 * t - 10.0);
    case Ease::OutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
        return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
    case Ease::InCirc: return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc: return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Ease::InOutCirc:
        return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                       : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2.0)) + 1.0) / 2.0;
    case Ease::InElastic: return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * kElastic);
    case Ease::OutElastic: return std::pow(2.0, -10.0 * t) * std::sin((10.0 * t - 0.75) * kElastic) + 1.0;
    // Both halves meet at 0.5: at t = 0.5 the sine's argument is -1.125 * 2 pi / 4.5 = -pi / 2, so
    // the sine is -1 and the power is 1.
    case Ease::InOutElastic:
        return t < 0.5 ? -(std::pow(2.0, 20.0 * t - 10.0) * std::sin((20.0 * t - 11.125) * kElasticInOut)) / 2.0
                       : (std::pow(2.0, -20.0 * t + 10.0) * std::sin((20.0 * t - 11.125) * kElasticInOut)) / 2.0 + 1.0;
    // Goes below zero early on: t = 0.5 gives about 0.338 - 0.425 = -0.088, so setters must cope
    // with values outside the start-to-end range.
    case Ease::InBack: return (kBack + 1.0) * t * t * t - kBack * t * t;
    case Ease::OutBack: return 1.0 + (kBack + 1.0) * std::pow(t - 1.0, 3.0) + kBack * std::pow(t - 1.0, 2.0);
    case Ease::InOutBack:
        return t < 0.5 ? (std::pow(2.0 * t, 2.0) * ((kBackInOut + 1.0) * 2.0 * t - kBackInOut)) / 2.0
                       : (std::pow(2.0 * t - 2.0, 2.0) * ((kBackInOut + 1.0) * (t * 2.0 - 2.0) + kBackInOut) + 2.0) / 2.0;
    // The bounce played backwards and upside down, which puts the small bounces at the start.
    case Ease::InBounce: return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only by a value cast to Ease that matches no enumerator; it then eases linearly.
    return t;
}

struct NamedEase {
    Ease ease;
    std::string_view name;
};

// Rows follow the enum's order, which AllEases promises. A missing row would still compile and
// leave a Linear entry with an empty name at the end.
constexpr std::array<NamedEase, 31> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

constexpr std::array<Ease, 31> MakeAll()
{
    std::array<Ease, 31> all{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        all[i] = kNames[i].ease;
    }
    return all;
}

// Built at compile time, so AllEases can be used even while other globals are being initialised.
constexpr std::array<Ease, 31> kAll = MakeAll();

} // namespace

const std::array<Ease, 31>& AllEases() { return kAll; }

float Evaluate(Ease ease, float t)
{
    // `!(t > 0)` also catches NaN.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    return static_cast<float>(Curve(ease, t));
}

std::string_view EaseName(Ease ease)
{
    for (const NamedEase& entry : kNames) {
        if (entry.ease == ease) {
            return entry.name;
        }
    }
    // No row has this name, so EaseFromName does not turn it back into a curve.
    return "Unknown";
}

std::optional<Ease> EaseFromName(std::string_view name)
{
    for (const NamedEase& entry : kNames) {
        if (entry.name == name) {
            return entry.ease;
        }
    }
    return std::nullopt;
}

} // namespace engine
