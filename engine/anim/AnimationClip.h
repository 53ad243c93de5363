#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// A rotation key of a bone: the bone's local rotation at `time` (seconds into the clip).
struct RotationKey {
    float time = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A position key of a bone: the bone's local position at `time`.
struct PositionKey {
    float time = 0.0f;
    glm::vec3 position{0.0f};
};

/// The keys of one bone, found by its path below the animated object ("Hips/Spine/Chest").
/// Keys are kept sorted by time; a track without keys of a kind leaves that value alone.
struct BoneTrack {
    std::string path;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;
};

/// A named moment of a clip: when playback crosses `time`, the animator calls the handler named
/// `name` (see Animator).
struct AnimationEvent {
    float time = 0.0f;
    std::string name;
};

/// A keyframed clip: local rotations (and optionally positions) of named bones over `Length()`
/// seconds, sampled with slerp (rotations) and linear interpolation (positions), plus events.
/// Building calls check their input: a bad key or event is refused with a logged error and the
/// clip stays as it was.
class AnimationClip {
public:
    /// `length` must be finite and above zero (a bad one becomes 1 s, logged).
    AnimationClip(std::string name, float length, bool loop);

    static std::shared_ptr<AnimationClip> Create(std::string name, float length, bool loop)
    {
        return std::make_shared<AnimationClip>(std::move(name), length, loop);
    }

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    bool IsLooping() const { return _loop; }

    /// Adds a rotation key for the bone at `path`; `time` in [0, Length()], a non-zero rotation
    /// (normalised here). A key at the time of an existing one replaces it.
    bool AddRotationKey(const std::string& path, float time, const glm::quat& rotation);
    /// Rotation key from Euler degrees (the Transform convention).
    bool AddRotationKeyEuler(const std::string& path, float time, const glm::vec3& degrees);
    /// Adds a position key (local position) for the bone at `path`.
    bool AddPositionKey(const std::string& path, float time, const glm::vec3& position);
    /// Adds an event; `time` in [0, Length()], a non-empty name. Events stay sorted by time
    /// (events at one time keep the order they were added in).
    bool AddEvent(float time, const std::string& name);

    const std::vector<BoneTrack>& Tracks() const { return _tracks; }
    const std::vector<AnimationEvent>& Events() const { return _events; }

    /// The track's rotation at `time` (clamped to the keys); false if it has no rotation keys.
    static bool SampleRotation(const BoneTrack& track, float time, glm::quat& out);
    /// The track's position at `time`; false if it has no position keys.
    static bool SamplePosition(const BoneTrack& track, float time, glm::vec3& out);

private:
    BoneTrack& TrackFor(const std::string& path);
    bool CheckTime(float time, const char* what) const;

    std::string _name;
    float _length;
    bool _loop;
    std::vector<BoneTrack> _tracks;
    std::vector<AnimationEvent> _events;
};

} // namespace engine
