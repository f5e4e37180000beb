#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"

#include <glm/glm.hpp>

#include <vector>

namespace pagelift {

class Button;
class Image;
class RectTransform;

// The fold-out language picker: its own button shows the current language's
// picture; pressing it slides the language buttons out in a row to its
// right, and pressing it again, or choosing a language, slides them back.
// Button 0 is the non-English language, button 1 English.
class ButtonLanguageControl : public Component {
public:
    static constexpr float Spacing = 80.0f;
    static constexpr float MoveSeconds = 0.2f;

    std::vector<Ref<Button>> listButtonLanguage;
    Ref<Image> reviewImage;
    // The picker's own button, which cannot be pressed while buttons move.
    Ref<Button> button;
    glm::vec2 originPos { 0.0f };
    bool isOpen = false;

    void OpenListButton();
    void SetImageReview(SpritePtr sprite);
    Routine OpenAnim(glm::vec2 targetPos, Ref<RectTransform> obj, float seconds);

protected:
    void Start() override;

private:
    static SpritePtr PictureOf(const Ref<Button>& languageButton);
};

} // namespace pagelift
