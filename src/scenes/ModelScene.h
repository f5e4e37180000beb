#pragma once

namespace pagelift {

class GameObject;
class ModelSampleItem;

// Lays out the model scene "Model" on the 1920x1080 reference: the shown
// model in the middle over the theme's backdrop, turned by dragging across
// it, its name above it, previous and next at its sides, the row of its
// samples at the bottom with send beside it, back and change at the top
// corners.
class ModelScene {
public:
    static void Build();
    // One item of the sample row: a card that is its button, with the
    // sample's thumbnail and caption.
    static ModelSampleItem* BuildSampleItem(GameObject* parent);
};

} // namespace pagelift
