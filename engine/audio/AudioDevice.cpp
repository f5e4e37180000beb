/*
 * Keeps the list of started voices and leaves the sound itself to the virtual methods of the
 * derived device. Play records a voice once StartVoice has accepted it, and setters update the
 * stored voice before passing it on. A voice that has ended stays listed until the next Play or
 * Voices call prunes it.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Clock.h"

#include <algorithm>

namespace pagelift {

namespace {

std::unique_ptr<AudioDevice>& Installed()
{
    static std::unique_ptr<AudioDevice> device;
    return device;
}

// Counting starts at 1, which leaves 0 to mean "no voice". The counter is shared by all devices,
// so an id from a replaced device matches nothing in the next.
AudioDevice::VoiceId NextVoiceId()
{
    static AudioDevice::VoiceId next = 0;
    return ++next;
}

} // namespace

AudioDevice::AudioDevice(Clock& clock)
    : clock_(clock)
{
}

AudioDevice& AudioDevice::Current()
{
    if (auto& device = Installed())
        return *device;
    // The clock is declared first so that it is destroyed after the device that refers to it.
    static RealClock fallbackClock;
    static NullAudioDevice fallback(fallbackClock);
    return fallback;
}

void AudioDevice::Install(std::unique_ptr<AudioDevice> device)
{
    Installed() = std::move(device);
}

AudioDevice::VoiceId AudioDevice::Play(const AudioClipPtr& clip, bool loop, float volume)
{
    if (!clip)
        return 0;
    Prune();
    Voice voice {NextVoiceId(), clip->Name(), clock_.Now(), loop, std::clamp(volume, 0.0f, 1.0f)};
    if (!StartVoice(voice, clip))
        return 0;
    // The entry shares ownership of the clip, keeping it alive while the voice is listed.
    entries_.push_back({voice, clip});
    return voice.id;
}

void AudioDevice::Stop(VoiceId voice)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.voice.id == voice; });
    if (it == entries_.end())
        return;
    StopVoice(voice);
    entries_.erase(it);
}

void AudioDevice::SetVolume(VoiceId voice, float volume)
{
    for (Entry& entry : entries_) {
        if (entry.voice.id == voice) {
            entry.voice.volume = std::clamp(volume, 0.0f, 1.0f);
            ChangeVoice(entry.voice);
        }
    }
}

void AudioDevice::SetLoop(VoiceId voice, bool loop)
{
    for (Entry& entry : entries_) {
        if (entry.voice.id == voice) {
            entry.voice.loop = loop;
            ChangeVoice(entry.voice);
        }
    }
}

bool AudioDevice::IsPlaying(VoiceId voice) const
{
    const Voice* found = Find(voice);
    // Being listed is not enough, as an ended voice may not have been pruned yet.
    return found && VoiceSounding(*found);
}

std::vector<AudioDevice::Voice> AudioDevice::Voices() const
{
    Prune();
    std::vector<Voice> voices;
    for (const Entry& entry : entries_)
        voices.push_back(entry.voice);
    return voices;
}

const AudioDevice::Voice* AudioDevice::Find(VoiceId voice) const
{
    for (const Entry& entry : entries_) {
        if (entry.voice.id == voice)
            return &entry.voice;
    }
    return nullptr;
}

void AudioDevice::Prune() const
{
    // Runs from the const Voices too, which is why entries_ is mutable.
    std::erase_if(entries_, [this](const Entry& e) { return !VoiceSounding(e.voice); });
}

void AudioDevice::SetPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    PauseOutput(paused);
}

} // namespace pagelift
