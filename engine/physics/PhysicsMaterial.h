#pragma once

namespace engine {

/// How two materials' values meet at a contact. When the two sides ask for different rules, the
/// later one in this list wins (Average < Minimum < Multiply < Maximum).
enum class PhysicsMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// Surface values of a collider: friction (0 = ice, 1 = rubber-like) and bounciness (0 = no bounce,
/// 1 = keeps all its speed). Defaults are the engine's default material.
struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

    /// Combines one value of two materials by the stronger of their two rules.
    static float Combine(float a, PhysicsMaterialCombine ruleA, float b, PhysicsMaterialCombine ruleB);
};

inline float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine ruleA, float b, PhysicsMaterialCombine ruleB)
{
    const PhysicsMaterialCombine rule = ruleA > ruleB ? ruleA : ruleB;
    switch (rule) {
    case PhysicsMaterialCombine::Minimum:
        return a < b ? a : b;
    case PhysicsMaterialCombine::Multiply:
        return a * b;
    case PhysicsMaterialCombine::Maximum:
        return a > b ? a : b;
    case PhysicsMaterialCombine::Average:
    default:
        return 0.5f * (a + b);
    }
}

} // namespace engine
