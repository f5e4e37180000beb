/*
 * Plays and stops the music on one audio source, whose volume the base class keeps in step with
 * the music channel.
 */
#include "src/ui/BackgroundMusic.h"

#include "src/shell/ConfigScript.h"

namespace pagelift {

BackgroundMusic::BackgroundMusic()
    : ChannelPlayer(SubjectType::BackgroundMusicVolumeChanged, &ConfigScript::BackgroundMusicVolume, TAG)
{
}

void BackgroundMusic::PlayBackgroundMusic(AudioClipPtr clip)
{
    // Without a source the request is dropped, not kept for later.
    if (!asBackgroundMusic)
        return;
    asBackgroundMusic->SetClip(std::move(clip));
    asBackgroundMusic->Play();
}

void BackgroundMusic::StopBackgroundMusic()
{
    if (asBackgroundMusic)
        asBackgroundMusic->Stop();
}

} // namespace pagelift
