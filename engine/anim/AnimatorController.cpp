/*
 * Builds the definition of a state machine by appending checked parameters, states and transitions
 * to three lists. An entry is stored only once it has passed its checks; a refused one is logged
 * and leaves the lists as they were. Transitions refer to states and parameters by name, so those
 * must be added first. Nothing here removes or reorders entries, so an index found by name stays
 * good while more are added.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/platform/Log.h"

namespace engine {

namespace {

void Refuse(const std::string& text) { Log::Error("AnimatorController: " + text + "; refused"); }

} // namespace

bool AnimatorController::AddParameter(AnimatorParameter parameter)
{
    if (parameter.name.empty()) {
        Refuse("a parameter needs a name");
        return false;
    }
    // All three kinds share one list of names, so a trigger cannot take the name of an existing
    // bool.
    if (FindParameter(parameter.name) >= 0) {
        Refuse("parameter \"" + parameter.name + "\" already exists");
        return false;
    }
    if (!std::isfinite(parameter.defaultFloat)) {
        Refuse("parameter \"" + parameter.name + "\" has a non-finite default");
        return false;
    }
    _parameters.push_back(std::move(parameter));
    return true;
}

bool AnimatorController::AddBool(const std::string& name, bool defaultValue)
{
    return AddParameter({name, AnimatorParameterType::Bool, defaultValue, 0.0f});
}

bool AnimatorController::AddTrigger(const std::string& name)
{
    return AddParameter({name, AnimatorParameterType::Trigger, false, 0.0f});
}

bool AnimatorController::AddFloat(const std::string& name, float defaultValue)
{
    return AddParameter({name, AnimatorParameterType::Float, false, defaultValue});
}

bool AnimatorController::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float speed)
{
    // In a transition "*" stands for every source state, so a state of that name could not be told
    // apart from it.
    if (name.empty() || name == AnimatorTransition::kAnyState) {
        Refuse("a state needs a name other than \"*\"");
        return false;
    }
    if (FindState(name) >= 0) {
        Refuse("state \"" + name + "\" already exists");
        return false;
    }
    // Zero passes. The finite test is needed beside the sign test, because NaN < 0 is false.
    if (!std::isfinite(speed) || speed < 0.0f) {
        Refuse("state \"" + name + "\" has a negative or non-finite speed");
        return false;
    }
    _states.push_back({name, std::move(clip), speed});
    // The index is negative only while no state exists, so the state just added sits at 0. Later
    // states leave the default alone.
    if (_defaultState < 0) {
        _defaultState = 0;
    }
    return true;
}

bool AnimatorController::AddTransition(AnimatorTransition transition)
{
    const std::string label = "transition \"" + transition.from + "\" -> \"" + transition.to + "\"";
    if (transition.from != AnimatorTransition::kAnyState && FindState(transition.from) < 0) {
        Refuse(label + ": unknown source state");
        return false;
    }
    // There is no wildcard for the destination: "*" fails here like any unknown name, since
    // AddState lets no state take it.
    if (FindState(transition.to) < 0) {
        Refuse(label + ": unknown destination state");
        return false;
    }
    if (transition.exitTime && (!std::isfinite(*transition.exitTime) || *transition.exitTime < 0.0f)) {
        Refuse(label + ": exit time must be finite and non-negative");
        return false;
    }
    if (!std::isfinite(transition.duration) || transition.duration < 0.0f) {
        Refuse(label + ": duration must be finite and non-negative");
        return false;
    }
    if (transition.conditions.empty() && !transition.exitTime) {
        Refuse(label + ": needs a condition or an exit time");
        return false;
    }
    // The whole list is checked before anything is stored, so one bad condition refuses the
    // transition.
    for (const AnimatorCondition& condition : transition.conditions) {
        const int index = FindParameter(condition.parameter);
        if (index < 0) {
            Refuse(label + ": unknown parameter \"" + condition.parameter + "\"");
            return false;
        }
        const AnimatorParameterType type = _parameters[static_cast<std::size_t>(index)].type;
        // Starts false, so a mode has to match its parameter's type to pass: FloatGreater on a
        // Bool is refused. The threshold matters to the float modes alone, where NaN would make
        // either comparison false.
        bool fits = false;
        switch (condition.mode) {
        case AnimatorCondition::Mode::BoolEquals: fits = type == AnimatorParameterType::Bool; break;
        case AnimatorCondition::Mode::TriggerSet: fits = type == AnimatorParameterType::Trigger; break;
        case AnimatorCondition::Mode::FloatGreater:
        case AnimatorCondition::Mode::FloatLess:
            fits = type == AnimatorParameterType::Float && std::isfinite(condition.threshold);
            break;
        }
        if (!fits) {
            Refuse(label + ": the condition on \"" + condition.parameter + "\" does not fit its kind");
            return false;
        }
    }
    _transitions.push_back(std::move(transition));
    return true;
}

bool AnimatorController::SetDefaultState(const std::string& name)
{
    const int index = FindState(name);
    if (index < 0) {
        Refuse("default state \"" + name + "\" is unknown");
        return false;
    }
    _defaultState = index;
    return true;
}

// AddState keeps names unique, so the first match is the only one. The result may be -1 and has to
// be tested before it is used as an index.
int AnimatorController::FindState(const std::string& name) const
{
    for (std::size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::FindParameter(const std::string& name) const
{
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        if (_parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace engine
