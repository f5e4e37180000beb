#pragma once

#include "engine/audio/AudioDevice.h"

namespace pagelift {

// Plays nothing but keeps time: a voice sounds from its start for the clip's
// length (for ever when looping), on the device's clock. Unit tests run it
// on a manual clock and read Voices() to see what plays and since when.
class NullAudioDevice final : public AudioDevice {
public:
    using AudioDevice::AudioDevice;

protected:
    bool StartVoice(const Voice& voice, const AudioClipPtr& clip) override;
    void StopVoice(VoiceId) override { }
    void ChangeVoice(const Voice&) override { }
    bool VoiceSounding(const Voice& voice) const override;

private:
    struct Length {
        VoiceId id;
        double seconds;
    };
    std::vector<Length> lengths_;
};

} // namespace pagelift
