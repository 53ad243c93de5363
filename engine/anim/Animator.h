#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

/// Plays an AnimatorController on its object: it keeps the parameter values, the current state
/// and its time, takes transitions, poses the bones (descendant objects found by the tracks'
/// paths, "Hips/Spine") and calls the handlers of the events the playback crosses.
///
/// Each frame (OnUpdate, scaled frame time) Update advances it:
/// 1. the current state's time moves by dt x Speed() x the state's speed; events whose time lies in
///    the stretch played are called in clip order (a looping clip calls them again in each loop;
///    a state's first stretch includes time 0);
/// 2. during a crossfade the destination advances too, and the fade completes after its duration;
/// 3. otherwise the first transition that holds is taken: transitions from any state first, then
///    those of the current state, each in the order they were added. Taking one consumes the
///    triggers it tested;
/// 4. the pose is written: the current state's sample, blended into the destination's while
///    fading.
/// Triggers stay set until a transition consumes them or ResetTrigger clears them.
///
/// Only layer 0 exists. A call with an unknown parameter, or one of another kind, is refused with
/// one logged error per name and changes nothing.
class Animator final : public Component {
public:
    using EventHandler = std::function<void()>;

    /// Starts the controller from its default state, with every parameter at its default.
    /// nullptr stops playback (nothing is posed).
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    // --- parameters -----------------------------------------------------------------------------
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    /// Sets a trigger; it stays set until a transition uses it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // --- playback -------------------------------------------------------------------------------
    /// Playback speed of every state (1 = as authored, 0 = frozen in the current pose). Must be
    /// finite and non-negative; a bad speed is refused and logged.
    float Speed() const { return _speed; }
    void SetSpeed(float speed);
    /// The current state's name ("" without a controller or states). During a crossfade this is
    /// still the state being left.
    std::string CurrentStateName() const;
    /// The name of the clip playing on `layer`: the current state's clip (during a crossfade, the
    /// state being left). "" when the layer does not exist, or the state has no clip.
    std::string CurrentClipName(int layer = 0) const;
    /// Time in the current state, in loops of its clip (0.5 = half way through the first play).
    float NormalizedTime() const;
    bool IsInTransition() const { return _next >= 0; }
    /// The state being faded into, or "".
    std::string NextStateName() const;
    /// Jumps to a state at once (no fade), at `normalizedTime`. Unknown names are refused.
    bool Play(const std::string& stateName, float normalizedTime = 0.0f);

    /// Advances playback by `deltaTime` seconds and poses the bones (OnUpdate calls this with the
    /// scaled frame time). Non-finite or negative times are ignored.
    void Update(float deltaTime);

    // --- events ---------------------------------------------------------------------------------
    /// The handler for animation events named `name` (replaces an earlier one; an empty function
    /// removes it). An event without a handler logs one warning per name.
    void SetEventHandler(const std::string& name, EventHandler handler);

    /// Advances in the update phase.
    void OnUpdate() override;
    void DumpState(nlohmann::json& out) const override;

private:
    struct Playback {
        int state = -1;
        /// Seconds of clip time played (not wrapped).
        float time = 0.0f;
        /// The next advance is the state's first: events at its start time count.
        bool fresh = true;
    };
    struct ParameterValue {
        bool boolean = false;
        float number = 0.0f;
    };

    int Parameter(const std::string& name, AnimatorParameterType type) const;
    const AnimatorState* StateAt(int index) const;
    float ClipLength(int state) const;
    /// Moves a playback on, calling the events in the stretch played.
    void Advance(Playback& playback, float deltaTime);
    bool Holds(const AnimatorTransition& transition, const Playback& source) const;
    void Take(const AnimatorTransition& transition);
    void TryTransitions();
    void ApplyPose();
    void Fire(const std::string& name);
    /// The slot of every track of `clip`, in track order; new paths get new slots.
    const std::vector<std::size_t>& SlotsOf(const AnimationClip& clip);
    /// The bone of a slot, looked up again while it is missing (a bone made later is found).
    GameObject* BoneAt(std::size_t slot);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<ParameterValue> _values;
    Playback _current;
    Playback _nextPlayback;
    int _next = -1;
    float _fadeElapsed = 0.0f;
    float _fadeDuration = 0.0f;
    float _speed = 1.0f;
    std::map<std::string, EventHandler> _handlers;
    /// One bone path the clips animate: the bone found for it, looked up once while it lives.
    struct BoneSlot {
        std::string path;
        Handle<GameObject> bone;
    };
    std::vector<BoneSlot> _slots;
    /// Slot numbers in the order of their paths: the order bones are posed in.
    std::vector<std::size_t> _slotOrder;
    /// Each clip's tracks as slots, so that posing a frame compares no names.
    std::map<const AnimationClip*, std::vector<std::size_t>> _clipSlots;
    mutable std::vector<std::string> _reported;
};

} // namespace engine
