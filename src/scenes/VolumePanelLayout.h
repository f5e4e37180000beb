#pragma once

namespace pagelift {

class GameObject;
class VolumeConfigPanel;

// The volume panel: an overlay with a slider and a percentage for the music
// and for the voice, and a close button. Built hidden.
class VolumePanelLayout {
public:
    static VolumeConfigPanel* Build(GameObject* parent);
};

} // namespace pagelift
