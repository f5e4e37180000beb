/*
 * Builds the volume panel: a window over a veil, with one row for the music and one for the voice,
 * and a round close button. BuildRow makes a row and returns just the two widgets the panel works
 * with. Build stores them in the VolumeConfigPanel component, and slider moves and the close press
 * are passed on to its methods. The panel is returned hidden, ready to be shown.
 */
#include "src/scenes/VolumePanelLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"
#include "src/ui/VolumeConfigPanel.h"

namespace pagelift {

namespace {

// What the panel needs from a row afterwards; the label never changes, so it is not returned.
struct Row {
    Slider* slider;
    Text* percent;
};

// One channel: its name on the left, the slider, the percentage on the right.
Row BuildRow(GameObject* window, const char* name, const char* phrase, float y)
{
    // `y` is the offset from the window's top edge, negative downwards.
    GameObject* row = UiFactory::CreateElement(name, window, {880.0f, 100.0f});
    SceneKit::Place(*row, {0.5f, 1.0f}, {0.0f, y}, {880.0f, 100.0f});
    // Left to right: the channel's name, the slider, the percentage.
    Text* label = SceneKit::Phrase("Label", row, phrase, 40.0f, {240.0f, 100.0f}, TextAnchor::MiddleLeft);
    SceneKit::Place(label->GetGameObject(), {0.0f, 0.5f}, {20.0f, 0.0f}, {240.0f, 100.0f});
    Slider* slider = UiFactory::CreateSlider("Slider", row, {460.0f, 36.0f});
    // Across the 880 wide row the label takes 20 to 260, the slider 270 to 730 and the percentage
    // 740 to 860. Widening one means moving its neighbours.
    SceneKit::Place(slider->GetGameObject(), {0.0f, 0.5f}, {270.0f, 0.0f}, {460.0f, 36.0f});
    slider->GetGameObject().GetComponent<Image>()->colour = {0.85f, 0.87f, 0.9f, 1.0f};
    slider->fillRect->GetGameObject().GetComponent<Image>()->colour = SceneKit::Accent;
    // The handle spans the slider's height plus its own extra.
    slider->handleRect->sizeDelta = {52.0f, 52.0f - 36.0f};
    // A radius of 26 on a side of 52 gives a round handle; it matches the handle's size of 36 + 16
    // = 52.
    slider->handleRect->GetGameObject().GetComponent<Image>()->sprite
        = Pictures::Rounded({52, 52}, 26.0f, SceneKit::Accent);
    Text* percent = SceneKit::Plain("Percent", row, "100", 40.0f, {120.0f, 100.0f}, TextAnchor::MiddleRight);
    SceneKit::Place(percent->GetGameObject(), {1.0f, 0.5f}, {-20.0f, 0.0f}, {120.0f, 100.0f});
    return { slider, percent };
}

} // namespace

VolumeConfigPanel* VolumePanelLayout::Build(GameObject* parent)
{
    GameObject* veil = nullptr;
    // Gives back two objects: the window, which holds the widgets, and through the last argument
    // the veil, which carries the panel component and is what gets hidden.
    GameObject* window = SceneKit::Overlay("PanelSettingVolume", parent, {1000.0f, 620.0f}, &veil);
    // Wired while hidden, so the panel reads the volumes when first shown.
    veil->SetActive(false);
    Text* title = SceneKit::Phrase("Title", window, "Volume", 56.0f, {900.0f, 90.0f});
    SceneKit::Place(title->GetGameObject(), {0.5f, 1.0f}, {0.0f, -70.0f}, {900.0f, 90.0f});
    // From the top of the 620 tall window the title takes 70 to 160, the rows 190 to 290 and 310
    // to 410, and the close button 450 to 570. A third row at the same step of 120 would run into
    // the button.
    const Row music = BuildRow(window, "Music", "Music", -190.0f);
    const Row voice = BuildRow(window, "Voice", "Voice", -310.0f);

    auto* panel = veil->AddComponent<VolumeConfigPanel>();
    panel->slBackgroundMusicVolume = music.slider;
    panel->txtBackgroundMusicVolume = music.percent;
    panel->slSpeakerAudioVolume = voice.slider;
    panel->txtSpeakerAudioVolume = voice.percent;
    // Added after the four fields are set, so a change that arrives at once finds the panel
    // complete.
    music.slider->onValueChanged.Add(panel, [panel](float value) { panel->OnBackgroundMusicVolumeSliderChanged(value); });
    voice.slider->onValueChanged.Add(panel, [panel](float value) { panel->OnSpeakerAudioVolumeSliderChanged(value); });

    static const SpritePtr closePicture = Pictures::Rounded({120, 120}, 60.0f, SceneKit::Slate, Pictures::Mark::Cross);
    Button* close = UiFactory::CreateButton("ButtonCloseVolume", window, "", {120.0f, 120.0f});
    close->GetGameObject().GetComponent<Image>()->sprite = closePicture;
    close->GetGameObject().FindChild("Text")->SetActive(false);
    SceneKit::Place(close->GetGameObject(), {0.5f, 0.0f}, {0.0f, 50.0f}, {120.0f, 120.0f});
    close->onClick.Add(panel, [panel] { panel->OnClosePanel(); });
    // The veil is still inactive here; whoever shows the panel must activate it.
    return panel;
}

} // namespace pagelift
