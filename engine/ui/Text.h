#pragma once

#include "engine/gfx/Font.h"
#include "engine/gfx/TextLayout.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace pagelift {

// A label: UTF-8 text in DejaVu Sans (or another font), laid out in the
// element's rectangle and rasterised at the size it covers on screen.
class Text : public Graphic {
public:
    Text();

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    FontPtr font;
    // In the canvas's reference units.
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    float lineSpacing = 1.0f;

    void Paint(const Painter& painter) override;

    // The layout as last painted, in screen pixels from the rectangle's
    // top-left, and the scale it was made at (for carets and hit tests).
    const TextLayout& LastLayout() const { return layout_; }
    float LastPixelScale() const { return cachedScale_; }

private:
    const TextLayout& Layout(float pixelScale, glm::vec2 box);

    std::string text_;
    TextLayout layout_;
    // What the cached layout was made from.
    std::string cachedText_;
    glm::vec2 cachedBox_ { -1.0f };
    float cachedScale_ = 0.0f;
    TextStyle cachedStyle_ {};
    const Font* cachedFont_ = nullptr;
    std::uint64_t cachedGeneration_ = 0;
};

} // namespace pagelift
