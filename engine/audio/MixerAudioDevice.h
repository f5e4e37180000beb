#pragma once

#include "engine/audio/AudioDevice.h"

#include <map>
#include <memory>

namespace pagelift {

// SDL2_mixer on the platform's audio output. Headless machines set
// SDL_AUDIODRIVER=dummy, or disk with SDL_DISKAUDIOFILE to capture the mixed
// PCM. A looping flag changed while a voice plays takes effect at its next play.
class MixerAudioDevice final : public AudioDevice {
public:
    // None (and a log line) when the audio output cannot be opened.
    static std::unique_ptr<MixerAudioDevice> Open(Clock& clock);
    ~MixerAudioDevice() override;

protected:
    bool StartVoice(const Voice& voice, const AudioClipPtr& clip) override;
    void StopVoice(VoiceId voice) override;
    void ChangeVoice(const Voice& voice) override;
    bool VoiceSounding(const Voice& voice) const override;
    void PauseOutput(bool paused) override;

private:
    explicit MixerAudioDevice(Clock& clock);
    void* ChunkFor(const AudioClipPtr& clip);
    int ChannelOf(VoiceId voice) const;

    struct CachedChunk {
        std::weak_ptr<AudioClip> clip;
        void* chunk = nullptr;
    };
    std::map<const AudioClip*, CachedChunk> chunks_;
    std::map<int, VoiceId> channelVoices_;
};

} // namespace pagelift
