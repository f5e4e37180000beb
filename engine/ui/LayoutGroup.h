#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <vector>

namespace pagelift {

// Places the active children of its element; the canvas runs it each frame
// before drawing, parents before children. With fitContent, the element's
// own size along the layout grows or shrinks to hold the children (the
// content of a scroll list).
class LayoutGroup : public Component {
public:
    struct Padding {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    };

    Padding padding;
    float spacing = 0.0f;
    bool fitContent = false;

    void Arrange(RectTransform& self);

protected:
    // Children in order, each given its top-left corner (from the element's
    // top-left, y down) and its size; returns the size the children need.
    struct Slot {
        RectTransform* child;
        glm::vec2 offset;
        glm::vec2 size;
    };
    virtual glm::vec2 Place(std::vector<Slot>& slots, glm::vec2 inner) = 0;
    // The direction that fitContent sizes.
    virtual bool GrowsSideways() const { return false; }
};

// Children side by side, left to right, each at its own width; their height
// is the element's inner height when controlHeight is set.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    bool controlHeight = true;

protected:
    glm::vec2 Place(std::vector<Slot>& slots, glm::vec2 inner) override;
    bool GrowsSideways() const override { return true; }
};

// Children stacked top to bottom, each at its own height; their width is the
// element's inner width when controlWidth is set.
class VerticalLayoutGroup : public LayoutGroup {
public:
    bool controlWidth = true;

protected:
    glm::vec2 Place(std::vector<Slot>& slots, glm::vec2 inner) override;
};

// Children in cells of one size, row by row: as many columns as fit, or
// a fixed number.
class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize { 100.0f, 100.0f };
    glm::vec2 cellSpacing { 0.0f, 0.0f };
    int columns = 0; // 0: as many as fit

protected:
    glm::vec2 Place(std::vector<Slot>& slots, glm::vec2 inner) override;
};

} // namespace pagelift
