#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

/// Kinds of animator parameters.
enum class AnimatorParameterType { Bool, Trigger, Float };

/// A parameter of a state machine, with its value when the animator starts.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
};

/// One test a transition makes of a parameter.
struct AnimatorCondition {
    enum class Mode {
        /// A bool equal to `value`.
        BoolEquals,
        /// A trigger that is set (taking the transition consumes it).
        TriggerSet,
        /// A float above `threshold`.
        FloatGreater,
        /// A float below `threshold`.
        FloatLess,
    };
    Mode mode = Mode::BoolEquals;
    std::string parameter;
    bool value = true;
    float threshold = 0.0f;

    static AnimatorCondition BoolEquals(std::string parameter, bool value)
    {
        return {Mode::BoolEquals, std::move(parameter), value, 0.0f};
    }
    static AnimatorCondition Trigger(std::string parameter) { return {Mode::TriggerSet, std::move(parameter), true, 0.0f}; }
    static AnimatorCondition FloatGreater(std::string parameter, float threshold)
    {
        return {Mode::FloatGreater, std::move(parameter), true, threshold};
    }
    static AnimatorCondition FloatLess(std::string parameter, float threshold)
    {
        return {Mode::FloatLess, std::move(parameter), true, threshold};
    }
};

/// A way from one state to another. It is taken when every condition holds and, with an exit
/// time, once the source state has played that fraction of its clip (1 = the clip's end; a
/// looping clip counts its loops, so 0.5 is reached again in every loop). With no condition and
/// no exit time a transition never fires.
struct AnimatorTransition {
    /// The source state's name; kAnyState for a transition from every state.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
    /// Crossfade length in seconds of the destination's playback (0 = cut).
    float duration = 0.0f;
    /// An any-state transition may enter the state it leaves only when this is set.
    bool canTransitionToSelf = false;

    static constexpr const char* kAnyState = "*";
};

/// A state: a clip played at a speed (the state's own factor times the animator's speed).
struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
};

/// The definition of a state machine, shared by the animators that play it: parameters, states,
/// transitions and the default state. Every Add call checks its input: a duplicate name, an unknown
/// state or parameter, or a condition of the wrong kind is refused with a logged error.
class AnimatorController {
public:
    static std::shared_ptr<AnimatorController> Create() { return std::make_shared<AnimatorController>(); }

    bool AddBool(const std::string& name, bool defaultValue = false);
    bool AddTrigger(const std::string& name);
    bool AddFloat(const std::string& name, float defaultValue = 0.0f);
    /// The first state added is the default until SetDefaultState. `clip` may be null (the state
    /// then plays nothing); `speed` must be finite and non-negative.
    bool AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f);
    bool AddTransition(AnimatorTransition transition);
    bool SetDefaultState(const std::string& name);

    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorState>& States() const { return _states; }
    const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }
    /// Index of the default state, or -1 without states.
    int DefaultState() const { return _defaultState; }

    /// Index of a state or parameter by name, or -1.
    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;

private:
    bool AddParameter(AnimatorParameter parameter);

    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
    int _defaultState = -1;
};

} // namespace engine
