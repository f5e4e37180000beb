#pragma once

#include "engine/audio/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace pagelift {

class Clock;

// Where sounds go: SDL2_mixer on a device, or the null device in unit tests
// and on machines without sound. One device is current at a time; it is
// installed in main.cpp or a test fixture. Each play is a voice with an id
// that is never reused, so a stale id can only read as "not playing".
class AudioDevice {
public:
    using VoiceId = std::uint64_t;

    // What is sounding now: which clip, since when (the device clock's time
    // at the play call), looping and volume.
    struct Voice {
        VoiceId id = 0;
        std::string clip;
        double startedAt = 0.0;
        bool loop = false;
        float volume = 1.0f;
    };

    explicit AudioDevice(Clock& clock);
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The installed device, or a null device on real time when none is.
    static AudioDevice& Current();
    // Makes `device` current (none goes back to the fallback).
    static void Install(std::unique_ptr<AudioDevice> device);

    // Starts `clip` from its beginning; 0 when it cannot play.
    VoiceId Play(const AudioClipPtr& clip, bool loop, float volume);
    void Stop(VoiceId voice);
    void SetVolume(VoiceId voice, float volume);
    void SetLoop(VoiceId voice, bool loop);
    bool IsPlaying(VoiceId voice) const;
    std::vector<Voice> Voices() const;

    // Holds every sound where it is (the app in the background) and lets it
    // go on again; voices keep their ids.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

protected:
    Clock& GetClock() const { return clock_; }
    const Voice* Find(VoiceId voice) const;

    virtual bool StartVoice(const Voice& voice, const AudioClipPtr& clip) = 0;
    virtual void StopVoice(VoiceId voice) = 0;
    virtual void ChangeVoice(const Voice& voice) = 0;
    virtual bool VoiceSounding(const Voice& voice) const = 0;
    virtual void PauseOutput(bool) {}

private:
    struct Entry {
        Voice voice;
        AudioClipPtr clip;
    };
    void Prune() const;

    Clock& clock_;
    mutable std::vector<Entry> entries_;
    bool paused_ = false;
};

} // namespace pagelift
