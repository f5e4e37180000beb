/*
 * Plays and stops clips on one audio source, while the base class keeps that source's volume in
 * step with the speaker channel. Without a source, playing and stopping do nothing.
 */
#include "src/ui/AudioSpeaker.h"

#include "src/shell/ConfigScript.h"

namespace pagelift {

AudioSpeaker::AudioSpeaker()
    : ChannelPlayer(SubjectType::SpeakerAudioVolumeChanged, &ConfigScript::AudioSpeakerVolume, TAG)
{
}

void AudioSpeaker::PlayAudio(AudioClipPtr clip)
{
    if (!asAudioSpeaker)
        return;
    asAudioSpeaker->SetClip(std::move(clip));
    asAudioSpeaker->Play();
}

void AudioSpeaker::StopAudio(bool emptyClip)
{
    if (!asAudioSpeaker)
        return;
    asAudioSpeaker->Stop();
    if (emptyClip)
        asAudioSpeaker->SetClip(nullptr);
}

// A missing source counts as not playing, so callers need no check of their own.
bool AudioSpeaker::IsPlaying() const
{
    return asAudioSpeaker && asAudioSpeaker->IsPlaying();
}

} // namespace pagelift
