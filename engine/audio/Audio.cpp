/*
 * Plays named sounds and one looping music track through a mixer, with clips that may be made on
 * another thread. PrepareClips only stores the maker; Update starts it, and TakeClips moves the
 * finished clips into the bank. Music requested too early is kept by name: _musicWaiting covers a
 * clip that is not there yet, SetOutputActive an output that is not running yet. Update therefore
 * has to be called regularly.
 */
#include "engine/audio/Audio.h"

#include <chrono>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/platform/Browser.h"
#include "engine/platform/EventsFile.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

Audio* g_current = nullptr;

void List(std::string_view name)
{
    if (EventsFile* events = EventsFile::Current()) {
        events->Write("sound", {{"value", std::string(name)}});
    }
}

} // namespace

Audio* Audio::Current() { return g_current; }
void Audio::SetCurrent(Audio* audio) { g_current = audio; }

Audio::~Audio()
{
    // Another instance may have become current in the meantime and must stay so.
    if (g_current == this) {
        g_current = nullptr;
    }
}

void Audio::PrepareClips(std::function<Bank()> source)
{
    _source = std::move(source);
}

void Audio::SetClip(const std::string& name, std::shared_ptr<const SoundClip> clip)
{
    _bank[name] = std::move(clip);
}

void Audio::TakeClips()
{
    // A zero wait only polls. The test is against timeout, not ready, because a deferred task
    // never becomes ready by itself: get() below runs it on the calling thread. After get() the
    // future is no longer valid, so a batch is taken once, even if it threw.
    if (!_pending.valid() || _pending.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
        return;
    }
    try {
        for (auto& [name, clip] : _pending.get()) {
            _bank[name] = std::move(clip);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Audio: the sounds could not be made (") + e.what() + "); the game stays silent");
    }
}

bool Audio::ClipsReady()
{
    TakeClips();
    // Also true after a failed batch: it means nothing is left to make, not that a given clip
    // exists.
    return !_source && !_pending.valid();
}

std::shared_ptr<const SoundClip> Audio::Clip(std::string_view name)
{
    TakeClips();
    const auto found = _bank.find(std::string(name));
    return found == _bank.end() ? nullptr : found->second;
}

Audio::VoiceId Audio::Play(std::string_view name, const PlayOptions& options)
{
    if (!_effectsOn) {
        return 0;
    }
    // Listed before the output check, so the event is written even while the output is inactive,
    // but not while effects are off.
    List(name);
    if (!_outputActive) {
        return 0;
    }
    Mixer::VoiceParams params;
    params.gain = options.gain;
    params.rate = options.rate;
    params.pan = options.pan;
    params.loop = options.loop;
    params.bus = AudioBus::Effects;
    return _mixer.Start(Clip(name), params);
}

void Audio::Set(VoiceId id, float gain, float rate)
{
    _mixer.Set(id, gain, rate);
}

void Audio::Stop(VoiceId id, double fadeSeconds)
{
    _mixer.Stop(id, fadeSeconds);
}

void Audio::SetOutputActive(bool active)
{
    // Only the change from inactive to active starts the music, which picks up a track that was
    // set while there was no output.
    const bool arrived = active && !_outputActive;
    _outputActive = active;
    if (arrived && _musicOn && !_musicName.empty() && !_mixer.IsPlaying(_musicVoice)) {
        StartMusicVoice();
    }
}

void Audio::SetMusic(std::string name, float gain)
{
    _mixer.Stop(_musicVoice, 0.2);
    _musicVoice = 0;
    _musicName = std::move(name);
    _musicGain = gain;
    // The flag belonged to the previous track; StartMusicVoice sets it again if the new clip is
    // missing.
    _musicWaiting = false;
    if (_musicOn && !_musicName.empty()) {
        List(_musicName);
        StartMusicVoice();
    }
}

void Audio::StartMusicVoice()
{
    if (!_outputActive) {
        return;
    }
    std::shared_ptr<const SoundClip> clip = Clip(_musicName);
    if (!clip) {
        // Still being made, most likely: Update starts it when it comes.
        _musicWaiting = true;
        return;
    }
    Mixer::VoiceParams params;
    params.gain = _musicGain;
    params.loop = true;
    params.bus = AudioBus::Music;
    _musicVoice = _mixer.Start(std::move(clip), params);
    _musicWaiting = false;
}

void Audio::SetEffectsOn(bool on)
{
    if (on == _effectsOn) {
        return;
    }
    _effectsOn = on;
    if (!on) {
        _mixer.StopBus(AudioBus::Effects, 0.05);
    }
}

void Audio::SetMusicOn(bool on)
{
    // Without this test a repeated "on" would start a second music voice over the running one.
    if (on == _musicOn) {
        return;
    }
    _musicOn = on;
    if (!on) {
        _mixer.StopBus(AudioBus::Music, 0.3);
        _musicVoice = 0;
        _musicWaiting = false;
    } else if (!_musicName.empty()) {
        List(_musicName);
        StartMusicVoice();
    }
}

void Audio::Update()
{
    if (_source) {
        // Made on another thread where there is one; in a page, when they are taken.
        _pending = std::async(Browser::kBackgroundThreads ? std::launch::async : std::launch::deferred,
                              std::exchange(_source, {}));
    }
    TakeClips();
    // Once nothing is left to make, the flag is dropped before the lookup, so a track the batch
    // did not bring is not tried again every frame.
    if (_musicWaiting && !_source && !_pending.valid()) {
        _musicWaiting = false;
        if (_musicOn && _bank.count(_musicName)) {
            StartMusicVoice();
        }
    }
}

} // namespace engine
