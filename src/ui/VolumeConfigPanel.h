#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/ui/Subject.h"

#include <string>

namespace pagelift {

class Slider;
class Text;

// The volume panel: a slider and a label per channel. A change takes effect
// at once (the app's settings and every enabled player) but reaches the
// settings store only when the panel is closed. The scene wires the
// sliders' changes and the close button to the operations below.
class VolumeConfigPanel : public Component, public INotifier {
public:
    static constexpr const char* TAG = "VolumeConfigPanel";

    Ref<Slider> slBackgroundMusicVolume;
    Ref<Slider> slSpeakerAudioVolume;
    Ref<Text> txtBackgroundMusicVolume;
    Ref<Text> txtSpeakerAudioVolume;

    void OnBackgroundMusicVolumeSliderChanged(float value);
    void OnSpeakerAudioVolumeSliderChanged(float value);
    // Writes both volumes, flushes the store and hides the panel.
    void OnClosePanel();

    // A volume as a whole percentage, halves going to the even number
    // (0.125 reads "12", 0.375 "38").
    static std::string Percent(float volume);

protected:
    void OnEnable() override;
};

} // namespace pagelift
