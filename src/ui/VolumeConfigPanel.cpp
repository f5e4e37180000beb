/*
 * Links the volume sliders and labels to the values held by ConfigScript. Enabling the panel fills
 * the controls from those values; a slider change updates the held value, then its label, then the
 * observers. Closing copies both held values to the settings store, saves it and hides the panel.
 */
#include "src/ui/VolumeConfigPanel.h"

#include "engine/core/GameObject.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "src/shell/ConfigScript.h"

#include <cmath>

namespace pagelift {

namespace {

void ShowPercent(const Ref<Text>& label, float volume)
{
    if (label)
        label->SetText(VolumeConfigPanel::Percent(volume));
}

} // namespace

// The result is the number alone, without a percent sign: 0.5 gives "50".
std::string VolumeConfigPanel::Percent(float volume)
{
    // lrint rounds in the default mode: to nearest, ties to even.
    return std::to_string(std::lrint(volume * 100.0f));
}

void VolumeConfigPanel::OnEnable()
{
    const float music = ConfigScript::BackgroundMusicVolume();
    const float speaker = ConfigScript::AudioSpeakerVolume();
    // Filling the slider is not a user's change, so it is set without raising a notice.
    if (slBackgroundMusicVolume)
        slBackgroundMusicVolume->SetValueWithoutNotify(music);
    if (slSpeakerAudioVolume)
        slSpeakerAudioVolume->SetValueWithoutNotify(speaker);
    ShowPercent(txtBackgroundMusicVolume, music);
    ShowPercent(txtSpeakerAudioVolume, speaker);
}

void VolumeConfigPanel::OnBackgroundMusicVolumeSliderChanged(float value)
{
    ConfigScript::SetBackgroundMusicVolume(value);
    // The value is read back so that the label and the observers get what ConfigScript holds, even
    // if that differs from the slider's value.
    const float held = ConfigScript::BackgroundMusicVolume();
    ShowPercent(txtBackgroundMusicVolume, held);
    Subject::Notify(this, SubjectType::BackgroundMusicVolumeChanged, held);
}

void VolumeConfigPanel::OnSpeakerAudioVolumeSliderChanged(float value)
{
    ConfigScript::SetAudioSpeakerVolume(value);
    const float held = ConfigScript::AudioSpeakerVolume();
    ShowPercent(txtSpeakerAudioVolume, held);
    Subject::Notify(this, SubjectType::SpeakerAudioVolumeChanged, held);
}

void VolumeConfigPanel::OnClosePanel()
{
    SettingsStore& store = SettingsStore::Shared();
    // The held values are written, not the slider positions, so closing works with a slider
    // unwired.
    store.SetFloat(ConfigScript::Pref_BackgroundMusicVolume_string, ConfigScript::BackgroundMusicVolume());
    store.SetFloat(ConfigScript::Pref_AudioSpeakerVolume_string, ConfigScript::AudioSpeakerVolume());
    store.Save();
    GetGameObject().SetActive(false);
}

} // namespace pagelift
