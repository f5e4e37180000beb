#pragma once

#include "src/ui/ChannelPlayer.h"

namespace pagelift {

// The speaker: plays a model's narration while its page is tracked.
class AudioSpeaker : public ChannelPlayer {
public:
    static constexpr const char* TAG = "AudioSpeaker";

    AudioSpeaker();

    Ref<AudioSource> asAudioSpeaker;

    void PlayAudio(AudioClipPtr clip);
    // Stops; with `emptyClip` the source is also left without a clip.
    void StopAudio(bool emptyClip);
    bool IsPlaying() const;

protected:
    AudioSource* Source() const override { return asAudioSpeaker.Get(); }
};

} // namespace pagelift
