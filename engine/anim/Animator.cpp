/*
 * Runs the controller's states over time and writes the resulting pose to the bones' transforms.
 * Update drives it: Advance moves a Playback and calls the events it crossed, TryTransitions may
 * start a jump or a fade when none is running, and ApplyPose samples one or two clips and blends
 * them. States and parameters are held as indices into the controller's lists, so SetController
 * has to reset what was derived from the old one. Playback time is kept unwrapped for events and
 * exit times, and SampleTime wraps it only for sampling. Event handlers run in the middle of
 * Update and may call back into the animator, so members can change across Advance.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

/// A loop count beyond which one advance stops calling events (a tiny clip at a huge speed).
constexpr float kMaxLoopsPerAdvance = 64.0f;

const char* KindName(AnimatorParameterType type)
{
    switch (type) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
    case AnimatorParameterType::Float: return "float";
    }
    return "?";
}

// What the clips say about one bone in one frame. A flag left false means that no track supplied
// that part, and ApplyPose then leaves the bone's own value alone.
struct BonePose {
    bool hasRotation = false;
    bool hasPosition = false;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
};

// Turns unwrapped playback time into a time within the clip. A looping clip of 2 s at 4.5 s is
// sampled at 0.5 s, and at exactly 2 s it is back at 0; other clips hold their end. fmod keeps the
// sign of its input, so a negative remainder is shifted up by one length.
float SampleTime(const AnimationClip& clip, float time)
{
    if (clip.IsLooping()) {
        const float wrapped = std::fmod(time, clip.Length());
        return wrapped < 0.0f ? wrapped + clip.Length() : wrapped;
    }
    return std::clamp(time, 0.0f, clip.Length());
}

BonePose Sample(const BoneTrack& track, float time)
{
    BonePose pose;
    pose.hasRotation = AnimationClip::SampleRotation(track, time, pose.rotation);
    pose.hasPosition = AnimationClip::SamplePosition(track, time, pose.position);
    return pose;
}

} // namespace

// Handlers, speed and the list of reported names outlive the change of controller. Bones are not
// touched here; the new default state shows at the next Update.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    _controller = std::move(controller);
    _values.clear();
    _slots.clear();
    _slotOrder.clear();
    // The map is keyed by clip address, so it must not outlive the controller: a later clip at the
    // same address would get the wrong slots.
    _clipSlots.clear();
    _current = Playback{};
    _nextPlayback = Playback{};
    _next = -1;
    if (!_controller) {
        return;
    }
    for (const AnimatorParameter& parameter : _controller->Parameters()) {
        // One value per parameter, in the controller's order, because an index from FindParameter
        // is used on both lists.
        _values.push_back({parameter.defaultBool, parameter.defaultFloat});
    }
    _current.state = _controller->DefaultState();
}

// The named setters and getters go through here to turn a name into an index into _values, or -1
// when the name or the kind does not fit. The report is kept per name, not per kind, so a second
// mistake with the same name stays silent. _reported is mutable so that the const getters can log
// too.
int Animator::Parameter(const std::string& name, AnimatorParameterType type) const
{
    const int index = _controller ? _controller->FindParameter(name) : -1;
    const bool fits = index >= 0 && _controller->Parameters()[static_cast<std::size_t>(index)].type == type;
    if (!fits) {
        if (std::find(_reported.begin(), _reported.end(), name) == _reported.end()) {
            _reported.push_back(name);
            Log::Error("Animator on \"" + gameObject().Path() + "\": no " + KindName(type) + " parameter \"" + name +
                       "\"; the call is ignored");
        }
        return -1;
    }
    return index;
}

void Animator::SetBool(const std::string& name, bool value)
{
    if (const int index = Parameter(name, AnimatorParameterType::Bool); index >= 0) {
        _values[static_cast<std::size_t>(index)].boolean = value;
    }
}

bool Animator::GetBool(const std::string& name) const
{
    const int index = Parameter(name, AnimatorParameterType::Bool);
    return index >= 0 && _values[static_cast<std::size_t>(index)].boolean;
}

void Animator::SetFloat(const std::string& name, float value)
{
    if (!std::isfinite(value)) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": float \"" + name + "\" must be finite; refused");
        return;
    }
    if (const int index = Parameter(name, AnimatorParameterType::Float); index >= 0) {
        _values[static_cast<std::size_t>(index)].number = value;
    }
}

float Animator::GetFloat(const std::string& name) const
{
    const int index = Parameter(name, AnimatorParameterType::Float);
    return index >= 0 ? _values[static_cast<std::size_t>(index)].number : 0.0f;
}

// A trigger lives in the same boolean as a bool parameter, so setting it twice before a transition
// uses it counts once.
void Animator::SetTrigger(const std::string& name)
{
    if (const int index = Parameter(name, AnimatorParameterType::Trigger); index >= 0) {
        _values[static_cast<std::size_t>(index)].boolean = true;
    }
}

void Animator::ResetTrigger(const std::string& name)
{
    if (const int index = Parameter(name, AnimatorParameterType::Trigger); index >= 0) {
        _values[static_cast<std::size_t>(index)].boolean = false;
    }
}

bool Animator::IsTriggerSet(const std::string& name) const
{
    const int index = Parameter(name, AnimatorParameterType::Trigger);
    return index >= 0 && _values[static_cast<std::size_t>(index)].boolean;
}

void Animator::SetSpeed(float speed)
{
    if (!std::isfinite(speed) || speed < 0.0f) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": speed must be finite and not negative; refused");
        return;
    }
    _speed = speed;
}

// Gives nullptr for -1, which stands for "no state" in both _current.state and _next. The pointer
// leads into the controller's list, so don't hold it across a call that may replace the
// controller.
const AnimatorState* Animator::StateAt(int index) const
{
    if (!_controller || index < 0 || index >= static_cast<int>(_controller->States().size())) {
        return nullptr;
    }
    return &_controller->States()[static_cast<std::size_t>(index)];
}

float Animator::ClipLength(int state) const
{
    const AnimatorState* s = StateAt(state);
    return s && s->clip ? s->clip->Length() : 0.0f;
}

std::string Animator::CurrentStateName() const
{
    const AnimatorState* state = StateAt(_current.state);
    return state ? state->name : std::string();
}

std::string Animator::CurrentClipName(int layer) const
{
    const AnimatorState* state = layer == 0 ? StateAt(_current.state) : nullptr;
    return state && state->clip ? state->clip->Name() : std::string();
}

std::string Animator::NextStateName() const
{
    const AnimatorState* state = StateAt(_next);
    return state ? state->name : std::string();
}

// Time is not wrapped, so 3 s into a looping clip of 2 s gives 1.5. A state without a clip gives
// 0.
float Animator::NormalizedTime() const
{
    const float length = ClipLength(_current.state);
    return length > 0.0f ? _current.time / length : 0.0f;
}

bool Animator::Play(const std::string& stateName, float normalizedTime)
{
    const int index = _controller ? _controller->FindState(stateName) : -1;
    if (index < 0 || !std::isfinite(normalizedTime) || normalizedTime < 0.0f) {
        Log::Error("Animator on \"" + gameObject().Path() + "\": cannot play state \"" + stateName + "\"");
        return false;
    }
    // Starting at 0.5 in a 4 s clip sets the time to 2 s; without a clip the length is 0, and so
    // is the start. The playback is fresh, so events at the start time are called by the next
    // Update, not here.
    _current = Playback{index, normalizedTime * ClipLength(index), true};
    // Drops a fade in progress; its destination is never reached.
    _next = -1;
    ApplyPose();
    return true;
}

void Animator::SetEventHandler(const std::string& name, EventHandler handler)
{
    // Erasing on an empty function keeps the map free of empty ones, so Fire can call what it
    // finds.
    if (handler) {
        _handlers[name] = std::move(handler);
    } else {
        _handlers.erase(name);
    }
}

void Animator::Fire(const std::string& name)
{
    auto found = _handlers.find(name);
    if (found == _handlers.end()) {
        // The prefix keeps events apart from parameters in _reported; otherwise a bad parameter
        // would silence the warning for an event of the same name.
        const std::string key = "event:" + name;
        if (std::find(_reported.begin(), _reported.end(), key) == _reported.end()) {
            _reported.push_back(key);
            Log::Warning("Animator on \"" + gameObject().Path() + "\": animation event \"" + name + "\" has no handler");
        }
        return;
    }
    // A copy: the handler may replace itself.
    EventHandler handler = found->second;
    handler();
}

void Animator::Advance(Playback& playback, float deltaTime)
{
    const AnimatorState* state = StateAt(playback.state);
    if (!state) {
        return;
    }
    const float step = deltaTime * _speed * state->speed;
    const std::shared_ptr<const AnimationClip> clip = state->clip;
    const float before = playback.time;
    float after = before + step;
    const bool fresh = playback.fresh;
    // Without a clip there are no events and no end, so the time just counts on.
    if (!clip) {
        playback.time = after;
        playback.fresh = false;
        return;
    }
    const float length = clip->Length();
    if (!clip->IsLooping()) {
        // Time stops at the end, so later advances cross nothing and events at the very end are
        // called once.
        after = std::min(after, length);
    }
    // Collect first, then call: a handler may change the playback.
    std::vector<std::string> crossed;
    // A fresh playback is searched even when the speed is 0 and no time passes, so events at its
    // start time are still called.
    if (after > before || fresh) {
        // Events are placed on the unwrapped time line, loop by loop. With a 2 s clip going from
        // 1.8 to 2.2 s, loops 0 and 1 are searched, and an event at 0.1 s is found once, at 1 x 2
        // + 0.1 = 2.1 s.
        const float firstLoop = clip->IsLooping() ? std::floor(before / length) : 0.0f;
        const float lastLoop = clip->IsLooping() ? std::min(std::floor(after / length), firstLoop + kMaxLoopsPerAdvance) : 0.0f;
        for (float loop = firstLoop; loop <= lastLoop; loop += 1.0f) {
            for (const AnimationEvent& event : clip->Events()) {
                const float at = loop * length + event.time;
                // The start is left out and the end counted in, so an event exactly on the border
                // of two advances is called by the first only. A fresh playback has no advance
                // before it and counts its start as well.
                if ((at > before || (fresh && at >= before)) && at <= after) {
                    crossed.push_back(event.name);
                }
            }
        }
    }
    // The time is stored before the handlers run: a handler that calls Play changes this same
    // playback, and a later write would undo its jump.
    playback.time = after;
    playback.fresh = false;
    for (const std::string& name : crossed) {
        Fire(name);
    }
}

// The exit time, if there is one, and all conditions must be met; a transition with neither holds
// at once. Nothing is changed here, as Take consumes the triggers.
bool Animator::Holds(const AnimatorTransition& transition, const Playback& source) const
{
    if (transition.exitTime) {
        const float length = ClipLength(source.state);
        // A state without a clip counts as played through, so an exit time of up to 1 does not
        // block it.
        const float normalized = length > 0.0f ? source.time / length : 1.0f;
        const AnimatorState* state = StateAt(source.state);
        const bool looping = state && state->clip && state->clip->IsLooping();
        const float exit = *transition.exitTime;
        // Below 1, a looping clip's exit time is tested within the current loop: with exit 0.8, a
        // normalized time of 2.3 waits until 2.8. From 1 up it counts whole plays, so 1.5 is half
        // way through the second loop.
        const bool reached = (looping && exit < 1.0f) ? (normalized - std::floor(normalized)) >= exit : normalized >= exit;
        if (!reached) {
            return false;
        }
    }
    for (const AnimatorCondition& condition : transition.conditions) {
        const int index = _controller->FindParameter(condition.parameter);
        // A condition on an unknown parameter fails the transition instead of being skipped.
        if (index < 0) {
            return false;
        }
        const ParameterValue& value = _values[static_cast<std::size_t>(index)];
        switch (condition.mode) {
        case AnimatorCondition::Mode::BoolEquals:
            if (value.boolean != condition.value) {
                return false;
            }
            break;
        case AnimatorCondition::Mode::TriggerSet:
            if (!value.boolean) {
                return false;
            }
            break;
        case AnimatorCondition::Mode::FloatGreater:
            // Written as a negated comparison so that a NaN threshold fails the condition.
            if (!(value.number > condition.threshold)) {
                return false;
            }
            break;
        case AnimatorCondition::Mode::FloatLess:
            if (!(value.number < condition.threshold)) {
                return false;
            }
            break;
        }
    }
    return true;
}

// Clears only the triggers this transition tested; others stay set for later ones. With a duration
// the old state stays in _current and plays on while the new one starts in _nextPlayback; without
// one the new state replaces it at once.
void Animator::Take(const AnimatorTransition& transition)
{
    for (const AnimatorCondition& condition : transition.conditions) {
        if (condition.mode == AnimatorCondition::Mode::TriggerSet) {
            const int index = _controller->FindParameter(condition.parameter);
            if (index >= 0) {
                _values[static_cast<std::size_t>(index)].boolean = false;
            }
        }
    }
    const int to = _controller->FindState(transition.to);
    if (transition.duration > 0.0f) {
        _next = to;
        _nextPlayback = Playback{to, 0.0f, true};
        _fadeElapsed = 0.0f;
        _fadeDuration = transition.duration;
    } else {
        _current = Playback{to, 0.0f, true};
        _next = -1;
    }
}

// Takes one transition at most, so a chain of states needs one Update per step.
void Animator::TryTransitions()
{
    const std::string current = CurrentStateName();
    // Transitions from any state first, then the current state's own.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& transition : _controller->Transitions()) {
            const bool any = transition.from == AnimatorTransition::kAnyState;
            // Pass 0 keeps the any-state transitions, pass 1 those that name the current state.
            if ((pass == 0) != any || (!any && transition.from != current)) {
                continue;
            }
            // Without this, an any-state transition whose condition stays true would restart its
            // own state in each Update.
            if (any && transition.to == current && !transition.canTransitionToSelf) {
                continue;
            }
            if (Holds(transition, _current)) {
                Take(transition);
                return;
            }
        }
    }
}

void Animator::Update(float deltaTime)
{
    // A time of 0 is let through: nothing moves, but transitions are still tested and the pose is
    // written.
    if (!_controller || _current.state < 0 || !std::isfinite(deltaTime) || deltaTime < 0.0f) {
        return;
    }
    // 1-2. Time moves on; a crossfade completes after its duration.
    Advance(_current, deltaTime);
    // While a fade runs no transitions are tried, so it can't be cut short by one, and a trigger
    // set meanwhile waits until the fade is over.
    if (_next >= 0) {
        Advance(_nextPlayback, deltaTime);
        // The fade follows the animator's speed but not the states' own: at speed 2, a fade of 0.4
        // s takes 0.2 s, and at speed 0 it stands still.
        _fadeElapsed += deltaTime * _speed;
        if (_fadeElapsed >= _fadeDuration) {
            // The destination brings its time along, so its clip goes on from where the fade left
            // it.
            _current = _nextPlayback;
            _next = -1;
        }
    } else if (_controller) {
        // 3. A handler may have removed the controller.
        TryTransitions();
    }
    // 4. The pose.
    ApplyPose();
}

// Maps a clip's tracks to slots shared by all clips of the controller. If one clip animates "Hips"
// and "Hips/Spine" (slots 0 and 1) and another "Hips/Spine" and "Head", the second gets 1 and 2,
// which lets ApplyPose blend the two by slot number. The list is made once and kept until
// SetController, so a clip's tracks must be in place before it is first posed.
const std::vector<std::size_t>& Animator::SlotsOf(const AnimationClip& clip)
{
    auto found = _clipSlots.find(&clip);
    if (found != _clipSlots.end()) {
        return found->second;
    }
    std::vector<std::size_t> slots;
    slots.reserve(clip.Tracks().size());
    for (const BoneTrack& track : clip.Tracks()) {
        std::size_t slot = 0;
        while (slot < _slots.size() && _slots[slot].path != track.path) {
            ++slot;
        }
        if (slot == _slots.size()) {
            _slots.push_back({track.path, Handle<GameObject>()});
            _slotOrder.push_back(slot);
            // Only the order list is sorted; slot numbers stay put, as the lists in _clipSlots
            // refer to them. A parent's path is a prefix of its child's and sorts before it.
            std::sort(_slotOrder.begin(), _slotOrder.end(),
                      [this](std::size_t a, std::size_t b) { return _slots[a].path < _slots[b].path; });
        }
        slots.push_back(slot);
    }
    return _clipSlots.emplace(&clip, std::move(slots)).first->second;
}

GameObject* Animator::BoneAt(std::size_t slot)
{
    BoneSlot& entry = _slots[slot];
    if (GameObject* bone = entry.bone.Get()) {
        return bone;
    }
    // An empty path means the animator's own object.
    Transform* bone = entry.path.empty() ? &transform() : transform().Find(entry.path);
    entry.bone = Handle<GameObject>(bone ? &bone->gameObject() : nullptr);
    return entry.bone.Get();
}

void Animator::ApplyPose()
{
    const AnimatorState* state = StateAt(_current.state);
    // Without a clip in the current state the bones stay as they are.
    if (!state || !state->clip) {
        return;
    }
    const AnimationClip& clip = *state->clip;
    const float time = SampleTime(clip, _current.time);
    const AnimatorState* next = StateAt(_next);
    const AnimationClip* nextClip = next && next->clip ? next->clip.get() : nullptr;
    // Both clips' slots first: a new path adds a slot.
    const std::vector<std::size_t>& slots = SlotsOf(clip);
    const std::vector<std::size_t>* nextSlots = nextClip ? &SlotsOf(*nextClip) : nullptr;
    // The pose of each slot (a later track of the same path wins), kept between frames so that a
    // frame's pose allocates nothing.
    thread_local std::vector<BonePose> pose;
    thread_local std::vector<char> posed;
    // The buffers are shared by the animators on this thread, so they are cleared for each pose.
    // This has to come after both SlotsOf calls, which may add slots.
    pose.assign(_slots.size(), BonePose{});
    posed.assign(_slots.size(), 0);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        pose[slots[i]] = Sample(clip.Tracks()[i], time);
        posed[slots[i]] = 1;
    }
    if (nextClip) {
        // 0.1 s into a fade of 0.4 s gives 0.25, a quarter of the way to the destination.
        const float weight = _fadeDuration > 0.0f ? std::clamp(_fadeElapsed / _fadeDuration, 0.0f, 1.0f) : 1.0f;
        const float nextTime = SampleTime(*nextClip, _nextPlayback.time);
        for (std::size_t i = 0; i < nextSlots->size(); ++i) {
            const std::size_t slot = (*nextSlots)[i];
            const BonePose target = Sample(nextClip->Tracks()[i], nextTime);
            BonePose& from = pose[slot];
            posed[slot] = 1;
            GameObject* bone = BoneAt(slot);
            if (target.hasRotation) {
                // A bone that only the destination animates starts from its present local
                // rotation. If the bone is missing, the target stands in, and the result is
                // dropped further down. Bones that only the current clip animates keep its sample
                // unblended.
                const glm::quat start = from.hasRotation ? from.rotation
                                                         : (bone ? bone->transform().LocalRotation() : target.rotation);
                from.rotation = glm::normalize(glm::slerp(start, target.rotation, weight));
                from.hasRotation = true;
            }
            if (target.hasPosition) {
                const glm::vec3 start = from.hasPosition ? from.position
                                                         : (bone ? bone->transform().LocalPosition() : target.position);
                from.position = glm::mix(start, target.position, weight);
                from.hasPosition = true;
            }
        }
    }
    // Bones are posed in the order of their paths.
    for (const std::size_t slot : _slotOrder) {
        // Slots that belong to neither clip keep what was last written to their bones.
        if (!posed[slot]) {
            continue;
        }
        GameObject* bone = BoneAt(slot);
        if (!bone) {
            continue;
        }
        const BonePose& bonePose = pose[slot];
        if (bonePose.hasRotation) {
            bone->transform().SetLocalRotation(bonePose.rotation);
        }
        if (bonePose.hasPosition) {
            bone->transform().SetLocalPosition(bonePose.position);
        }
    }
}

void Animator::OnUpdate()
{
    Engine* engine = Engine::TryCurrent();
    // Without a running engine the step is 0, so the pose is still written but time stands still.
    Update(engine ? static_cast<float>(engine->GetClock().deltaTime) : 0.0f);
}

void Animator::DumpState(nlohmann::json& out) const
{
    out["state"] = CurrentStateName();
    out["clip"] = CurrentClipName(0);
    out["normalizedTime"] = NormalizedTime();
    out["speed"] = _speed;
    out["next"] = NextStateName();
    // Starts as an object so that the dump has {} rather than null when there is no controller.
    nlohmann::json parameters = nlohmann::json::object();
    if (_controller) {
        for (std::size_t i = 0; i < _controller->Parameters().size(); ++i) {
            const AnimatorParameter& parameter = _controller->Parameters()[i];
            if (parameter.type == AnimatorParameterType::Float) {
                parameters[parameter.name] = _values[i].number;
            } else {
                parameters[parameter.name] = _values[i].boolean;
            }
        }
    }
    out["parameters"] = std::move(parameters);
}

} // namespace engine
