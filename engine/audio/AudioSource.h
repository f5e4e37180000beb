#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace pagelift {

// Plays one clip at a time on the current audio device. Play always starts
// from the beginning; a source that is disabled or destroyed falls silent.
class AudioSource : public Component {
public:
    // Changing the clip stops what plays; the new clip sounds at the next Play.
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return clip_; }

    void Play();
    void Stop();
    bool IsPlaying() const;

    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    // 0 to 1; values outside are clamped.
    float Volume() const { return volume_; }
    void SetVolume(float volume);

protected:
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    AudioDevice::VoiceId voice_ = 0;
};

} // namespace pagelift
