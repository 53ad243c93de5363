/*
 * Builds typed tweens and hands them to the current engine's runner. Every public form ends in
 * Make, which checks the arguments and creates a TweenOf<T>; the transform forms first go through
 * MakeOnTransform, which supplies the getter and setter and links the tween to the object. Nothing
 * is read or written here: the runner later drives the tween, which calls the getter once to
 * capture its value and the setter for each update that applies one.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenRunner.h"

namespace engine {
namespace {

// `what` names the public function in log messages. `value` is the end of the tween, or its start
// when `from` is set.
template <class T>
TweenHandle Make(const char* what, std::function<T()> getter, std::function<void(T)> setter, T value,
                 double duration, bool from)
{
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error(std::string(what) + ": no engine exists; construct an engine::Engine before making tweens");
        return {};
    }
    // Calling an empty std::function throws, and that would happen later, inside the tween update,
    // far from the faulty call.
    if (!getter || !setter) {
        Log::Error(std::string(what) + ": the getter and the setter must both be set; no tween made");
        return {};
    }
    // TweenCore also turns such a duration into 0, but silently; checking here lets the log name
    // the caller. With 0 and a finite loop count, the tween jumps to its final value in its first
    // update after the delay.
    if (!std::isfinite(duration) || duration < 0.0) {
        Log::Warning(std::string(what) + ": duration " + std::to_string(duration) + " is not a time; using 0");
        duration = 0.0;
    }
    return engine->Tweens().Add(
        std::make_shared<TweenOf<T>>(std::move(getter), std::move(setter), value, duration, from));
}

// A transform tween reaches its transform through a weak handle to the object, so neither the
// getter nor the setter can touch a destroyed one; the link ends the tween once it is gone.
template <class T>
TweenHandle MakeOnTransform(const char* what, Transform& target, T(*read)(const Transform&),
                            void (*write)(Transform&, const T&), T endValue, double duration)
{
    const Handle<GameObject> object(target.gameObject());
    auto getter = [object, read]() -> T {
        GameObject* live = object.Get();
        // TweenCore tests the link before it captures, so the default value is only a fallback for
        // a getter called without a live object.
        return live ? read(live->transform()) : T{};
    };
    auto setter = [object, write](T value) {
        if (GameObject* live = object.Get()) {
            write(live->transform(), value);
        }
    };
    // Naming T explicitly lets the two lambdas convert to std::function; deduction from a lambda
    // would fail.
    return Make<T>(what, getter, setter, endValue, duration, false).SetLink(target.gameObject());
}

} // namespace

// Only the end value is fixed here. The start is read after any delay, so changes made to the
// value in the meantime count: with an end of 10, a value that has moved from 0 to 4 by then plays
// from 4 to 10.
TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                      double duration)
{
    return Make<float>("Tween::To", std::move(getter), std::move(setter), endValue, duration, false);
}

TweenHandle Tween::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                      glm::vec2 endValue, double duration)
{
    return Make<glm::vec2>("Tween::To", std::move(getter), std::move(setter), endValue, duration, false);
}

TweenHandle Tween::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                      glm::vec3 endValue, double duration)
{
    return Make<glm::vec3>("Tween::To", std::move(getter), std::move(setter), endValue, duration, false);
}

TweenHandle Tween::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                      glm::vec4 endValue, double duration)
{
    return Make<glm::vec4>("Tween::To", std::move(getter), std::move(setter), endValue, duration, false);
}

// The `true` makes Capture swap the roles. With a current value of 5 and a `fromValue` of 0, the
// tween plays from 0 to 5. The jump to 0 waits for the delay too, so until then the value stays at
// 5.
TweenHandle Tween::From(std::function<float()> getter, std::function<void(float)> setter, float fromValue,
                        double duration)
{
    return Make<float>("Tween::From", std::move(getter), std::move(setter), fromValue, duration, true);
}

TweenHandle Tween::From(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                        glm::vec2 fromValue, double duration)
{
    return Make<glm::vec2>("Tween::From", std::move(getter), std::move(setter), fromValue, duration, true);
}

TweenHandle Tween::From(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                        glm::vec3 fromValue, double duration)
{
    return Make<glm::vec3>("Tween::From", std::move(getter), std::move(setter), fromValue, duration, true);
}

TweenHandle Tween::From(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                        glm::vec4 fromValue, double duration)
{
    return Make<glm::vec4>("Tween::From", std::move(getter), std::move(setter), fromValue, duration, true);
}

TweenHandle Tween::LocalScale(Transform& target, glm::vec3 endScale, double duration)
{
    // The explicit glm::vec3 is needed for the captureless lambdas to convert to the plain
    // function pointers that MakeOnTransform takes.
    return MakeOnTransform<glm::vec3>(
        "Tween::LocalScale", target, [](const Transform& t) { return t.LocalScale(); },
        [](Transform& t, const glm::vec3& v) { t.SetLocalScale(v); }, endScale, duration);
}

TweenHandle Tween::LocalScale(Transform& target, float endScale, double duration)
{
    // glm fills all three components from the one number, so 2 becomes (2, 2, 2).
    return LocalScale(target, glm::vec3(endScale), duration);
}

TweenHandle Tween::LocalPosition(Transform& target, glm::vec3 endPosition, double duration)
{
    return MakeOnTransform<glm::vec3>(
        "Tween::LocalPosition", target, [](const Transform& t) { return t.LocalPosition(); },
        [](Transform& t, const glm::vec3& v) { t.SetLocalPosition(v); }, endPosition, duration);
}

TweenHandle Tween::PositionY(Transform& target, float endY, double duration)
{
    return MakeOnTransform<float>(
        "Tween::PositionY", target, [](const Transform& t) { return t.Position().y; },
        [](Transform& t, const float& y) {
            // Reads the whole position afresh on each call and replaces only y, so whatever else
            // moves the object along x or z in the meantime is not undone by this tween.
            glm::vec3 position = t.Position();
            position.y = y;
            t.SetPosition(position);
        },
        endY, duration);
}

} // namespace engine
