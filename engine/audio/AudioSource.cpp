/*
 * Remembers a clip, its settings and the id of the voice last started. Loop and volume are stored
 * for later plays and also sent to the device while an id is held.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace pagelift {

void AudioSource::SetClip(AudioClipPtr clip)
{
    if (clip == clip_)
        return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::Play()
{
    Stop();
    if (!clip_)
        return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource", "cannot play \"" + clip_->Name() + "\" on inactive object " + GetGameObject().Name());
        return;
    }
    // A refused play returns 0, the same value that Stop leaves.
    voice_ = AudioDevice::Current().Play(clip_, loop_, volume_);
}

void AudioSource::Stop()
{
    if (voice_)
        AudioDevice::Current().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::IsPlaying() const
{
    // The id outlasts a sound that ended by itself, so the device has the final say.
    return voice_ && AudioDevice::Current().IsPlaying(voice_);
}

void AudioSource::SetLoop(bool loop)
{
    loop_ = loop;
    if (voice_)
        AudioDevice::Current().SetLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_)
        AudioDevice::Current().SetVolume(voice_, volume_);
}

} // namespace pagelift
