#pragma once

#include "src/ui/ChannelPlayer.h"

namespace pagelift {

// The theme's background music, on a looping source that lives with the
// start-up controller (Preload::bgMusic) for the whole process.
class BackgroundMusic : public ChannelPlayer {
public:
    static constexpr const char* TAG = "BackgroundMusic";

    BackgroundMusic();

    Ref<AudioSource> asBackgroundMusic;

    // Plays `clip` from its start; a theme without music (none) falls silent.
    void PlayBackgroundMusic(AudioClipPtr clip);
    void StopBackgroundMusic();

protected:
    AudioSource* Source() const override { return asBackgroundMusic.Get(); }
};

} // namespace pagelift
