#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundClip.h"

namespace engine {

/// How Audio::Play starts a sound: its level, its speed (2 = an octave up), its place from left
/// (-1) to right (1), and whether it loops until stopped.
struct AudioPlayOptions {
    float gain = 1.0f;
    float rate = 1.0f;
    float pan = 0.0f;
    bool loop = false;
};

/// The sounds of a run, by name: what the game asks for when something happens.
///
/// Every sound started writes a line to the events file of the run, {"type": "sound", "value":
/// NAME}, whether or not a device plays it (a headless run opens none and still lists them), so
/// replays and tests can check what was heard. A switched-off group starts nothing and lists
/// nothing. Clips are made by code, on another thread (PrepareClips); a sound asked for before
/// they are ready is listed and not heard.
///
///     engine::Audio audio;                         // one per run; Audio::Current() finds it
///     audio.PrepareClips(MakeClips);               // only when something will be heard
///     engine::SdlAudioOutput out(audio.GetMixer());
///     audio.SetOutputActive(out.Open(&error));
///     audio.SetMusic("music", 0.3f);               // loops while music is on
///     audio.Play("click");
class Audio {
public:
    using Bank = std::unordered_map<std::string, std::shared_ptr<const SoundClip>>;
    using VoiceId = Mixer::VoiceId;

    using PlayOptions = AudioPlayOptions;

    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// Runs `source` on another thread from the next Update (the end of the first frame, so that
    /// it does not compete with the first frame for the cores); its clips are taken as soon as
    /// they are ready.
    void PrepareClips(std::function<Bank()> source);
    /// Adds or replaces one clip at once.
    void SetClip(const std::string& name, std::shared_ptr<const SoundClip> clip);
    /// Whether the prepared clips have arrived (true when none were asked for).
    bool ClipsReady();
    /// Voices start only while an output plays the mixer (a device is open). An output that
    /// arrives while music is on starts the music.
    void SetOutputActive(bool active);
    bool OutputActive() const { return _outputActive; }

    /// Starts the effect `name`: lists it and, with an output and its clip, plays it. Returns the
    /// voice (0 when none plays). Nothing at all while effects are off.
    VoiceId Play(std::string_view name, const PlayOptions& options = {});
    /// Changes a looped effect (see Mixer::Set); 0 is ignored.
    void Set(VoiceId id, float gain, float rate);
    /// Fades a voice out; 0 is ignored.
    void Stop(VoiceId id, double fadeSeconds = 0.05);

    /// The music loop: played, looped, whenever music is on (each start is listed).
    void SetMusic(std::string name, float gain);
    /// Effects on or off (off fades out every effect playing). Both start on.
    void SetEffectsOn(bool on);
    void SetMusicOn(bool on);
    bool EffectsOn() const { return _effectsOn; }
    bool MusicOn() const { return _musicOn; }

    /// Once a frame: takes the clips when they arrive and starts a music loop that waited for
    /// them.
    void Update();

    Mixer& GetMixer() { return _mixer; }

    /// The run's audio (set by the application), or nullptr: then nothing is played or listed.
    static Audio* Current();
    static void SetCurrent(Audio* audio);

private:
    void TakeClips();
    std::shared_ptr<const SoundClip> Clip(std::string_view name);
    void StartMusicVoice();

    Mixer _mixer;
    Bank _bank;
    std::function<Bank()> _source;
    std::future<Bank> _pending;
    bool _outputActive = false;
    bool _effectsOn = true;
    bool _musicOn = true;
    std::string _musicName;
    float _musicGain = 1.0f;
    VoiceId _musicVoice = 0;
    /// Music that was switched on before its clip was there.
    bool _musicWaiting = false;
};

} // namespace engine
