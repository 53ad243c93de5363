/*
 * Stores a clip's keys and events in time order and works out a bone's rotation or position
 * between two keys. The adding calls check their input before TrackFor looks up or creates the
 * bone's track, so a refused key leaves no empty track behind. InsertKey and AddEvent keep the
 * lists sorted, which the binary search in KeyBefore depends on. The samplers know nothing of
 * looping: outside the keyed range they hold the first or last key, so the caller wraps the time
 * first.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

/// Index of the last key at or before `time` (keys sorted, at least one).
template <class Key>
std::size_t KeyBefore(const std::vector<Key>& keys, float time)
{
    // upper_bound finds the first key later than `time`, and the one before it is the answer: with
    // keys at 0, 1 and 2 s, time 1 finds index 2 and returns 1.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Key& key) { return t < key.time; });
    if (after == keys.begin()) {
        return 0;
    }
    return static_cast<std::size_t>(after - keys.begin()) - 1;
}

/// Inserts a key in time order; a key at the same time is replaced.
template <class Key>
void InsertKey(std::vector<Key>& keys, const Key& key)
{
    auto at = std::lower_bound(keys.begin(), keys.end(), key.time,
                               [](const Key& k, float t) { return k.time < t; });
    // Times are compared exactly, so two keys a hair apart both stay.
    if (at != keys.end() && at->time == key.time) {
        *at = key;
    } else {
        keys.insert(at, key);
    }
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : _name(std::move(name)), _length(length), _loop(loop)
{
    if (!std::isfinite(length) || length <= 0.0f) {
        // `name` has been moved from by now, so the message reads _name.
        Log::Error("AnimationClip \"" + _name + "\": length must be above zero; using 1 s");
        _length = 1.0f;
    }
}

bool AnimationClip::CheckTime(float time, const char* what) const
{
    // Both ends are allowed. NaN needs the isfinite test, because both comparisons are false for
    // it.
    if (!std::isfinite(time) || time < 0.0f || time > _length) {
        Log::Error("AnimationClip \"" + _name + "\": " + what + " at time " + std::to_string(time) +
                   " is outside 0.." + std::to_string(_length) + "; refused");
        return false;
    }
    return true;
}

// The reference points into _tracks and may dangle once another track is added, so use it at once.
BoneTrack& AnimationClip::TrackFor(const std::string& path)
{
    for (BoneTrack& track : _tracks) {
        if (track.path == path) {
            return track;
        }
    }
    _tracks.push_back(BoneTrack{path, {}, {}});
    return _tracks.back();
}

bool AnimationClip::AddRotationKey(const std::string& path, float time, const glm::quat& rotation)
{
    if (!CheckTime(time, "rotation key")) {
        return false;
    }
    // A NaN or infinite component makes the length non-finite, and a length near zero leaves no
    // direction to normalise, so this one value covers both cases.
    const float length = glm::length(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
    if (!std::isfinite(length) || length < 1e-6f) {
        Log::Error("AnimationClip \"" + _name + "\": rotation key of \"" + path + "\" is not a rotation; refused");
        return false;
    }
    InsertKey(TrackFor(path).rotations, RotationKey{time, rotation / length});
    return true;
}

bool AnimationClip::AddRotationKeyEuler(const std::string& path, float time, const glm::vec3& degrees)
{
    if (!Finite(degrees)) {
        Log::Error("AnimationClip \"" + _name + "\": rotation key of \"" + path + "\" is not finite; refused");
        return false;
    }
    return AddRotationKey(path, time, Transform::EulerToQuat(degrees));
}

bool AnimationClip::AddPositionKey(const std::string& path, float time, const glm::vec3& position)
{
    if (!CheckTime(time, "position key")) {
        return false;
    }
    if (!Finite(position)) {
        Log::Error("AnimationClip \"" + _name + "\": position key of \"" + path + "\" is not finite; refused");
        return false;
    }
    InsertKey(TrackFor(path).positions, PositionKey{time, position});
    return true;
}

bool AnimationClip::AddEvent(float time, const std::string& name)
{
    if (name.empty()) {
        Log::Error("AnimationClip \"" + _name + "\": an event needs a name; refused");
        return false;
    }
    if (!CheckTime(time, "event")) {
        return false;
    }
    // upper_bound, unlike the lower_bound in InsertKey, lands behind events of the same time, so
    // none is replaced and they keep their order.
    auto at = std::upper_bound(_events.begin(), _events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    _events.insert(at, AnimationEvent{time, name});
    return true;
}

bool AnimationClip::SampleRotation(const BoneTrack& track, float time, glm::quat& out)
{
    const auto& keys = track.rotations;
    if (keys.empty()) {
        return false;
    }
    const std::size_t i = KeyBefore(keys, time);
    // On a key, before the first one or past the last one there is nothing to blend.
    if (time <= keys[i].time || i + 1 >= keys.size()) {
        out = keys[i].rotation;
        return true;
    }
    const RotationKey& a = keys[i];
    const RotationKey& b = keys[i + 1];
    const float span = b.time - a.time;
    // Keys at 1 and 3 s sampled at 1.5 s give 0.5 / 2 = 0.25.
    const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    // slerp takes the short way round.
    out = glm::normalize(glm::slerp(a.rotation, b.rotation, std::clamp(t, 0.0f, 1.0f)));
    return true;
}

// Works as SampleRotation does but blends in a straight line; with no keys, `out` is left
// untouched.
bool AnimationClip::SamplePosition(const BoneTrack& track, float time, glm::vec3& out)
{
    const auto& keys = track.positions;
    if (keys.empty()) {
        return false;
    }
    const std::size_t i = KeyBefore(keys, time);
    if (time <= keys[i].time || i + 1 >= keys.size()) {
        out = keys[i].position;
        return true;
    }
    const PositionKey& a = keys[i];
    const PositionKey& b = keys[i + 1];
    const float span = b.time - a.time;
    const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    out = glm::mix(a.position, b.position, std::clamp(t, 0.0f, 1.0f));
    return true;
}

} // namespace engine
