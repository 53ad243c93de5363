#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/TweenHandle.h"

namespace engine {

class Transform;

/// Makes tweens on the current engine's runner (Engine::Current().Tweens()).
///
/// A tween moves a value from where it is when the tween starts (read through the getter) to the
/// end value over `duration` seconds, by the curve set with SetEase (default OutQuad), setting it
/// through the setter each frame. Colours are glm::vec4 (r, g, b, a). See TweenCore for timing.
///
/// A getter or setter that reaches into an object must not outlive it: tie such tweens to the
/// object with SetLink (the Transform forms below do so themselves).
///
/// Bad arguments (an empty getter or setter, no engine) are logged as errors and give an empty
/// handle; a negative or non-finite duration is logged and counts as 0.
class Tween {
public:
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                          double duration);
    static TweenHandle To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                          glm::vec2 endValue, double duration);
    static TweenHandle To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                          glm::vec3 endValue, double duration);
    static TweenHandle To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                          glm::vec4 endValue, double duration);

    /// The reverse: the value jumps to `fromValue` when the tween starts and moves back to what it
    /// was then.
    static TweenHandle From(std::function<float()> getter, std::function<void(float)> setter, float fromValue,
                            double duration);
    static TweenHandle From(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                            glm::vec2 fromValue, double duration);
    static TweenHandle From(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                            glm::vec3 fromValue, double duration);
    static TweenHandle From(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                            glm::vec4 fromValue, double duration);

    // Transform tweens. Each is linked to the transform's object: once the object is destroyed the
    // tween ends silently and never touches it again.

    /// The local scale to `endScale`.
    static TweenHandle LocalScale(Transform& target, glm::vec3 endScale, double duration);
    /// The local scale to (s, s, s).
    static TweenHandle LocalScale(Transform& target, float endScale, double duration);
    /// The local position to `endPosition`.
    static TweenHandle LocalPosition(Transform& target, glm::vec3 endPosition, double duration);
    /// The world height (position y) to `endY`; world x and z stay as they are each frame.
    static TweenHandle PositionY(Transform& target, float endY, double duration);
};

} // namespace engine
