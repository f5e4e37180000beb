/*
 * Folds a row of language buttons in and out and shows the chosen language's picture. Start
 * records the folded position and picks the first picture. After that each toggle starts one
 * movement routine per button and flips isOpen, which decides the direction of the next toggle.
 */
#include "src/ui/ButtonLanguageControl.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "src/ui/LocalizationManager.h"
#include "engine/ui/RectTransform.h"

namespace pagelift {

void ButtonLanguageControl::Start()
{
    if (listButtonLanguage.size() < 2 || !listButtonLanguage[0] || !listButtonLanguage[1] || !reviewImage) {
        DebugUtils::PrintLog("ButtonLanguageControl", "Start", "Missing references.", DebugUtils::LogType::Error);
        return;
    }
    // Button 0's place serves as the folded position of every button, so the whole row slides back
    // onto one spot.
    if (auto* rect = listButtonLanguage[0]->GetGameObject().GetComponent<RectTransform>())
        originPos = rect->anchoredPosition;
    const bool english = LocalizationManager::Instance().CurrentLanguage() == "English";
    // Any language other than exactly "English" shows button 0's picture, a stored code such as
    // "VN" included.
    reviewImage->sprite = PictureOf(listButtonLanguage[english ? 1 : 0]);
}

SpritePtr ButtonLanguageControl::PictureOf(const Ref<Button>& languageButton)
{
    auto* image = languageButton ? languageButton->GetGameObject().GetComponent<Image>() : nullptr;
    return image ? image->sprite : nullptr;
}

void ButtonLanguageControl::OpenListButton()
{
    for (std::size_t i = 0; i < listButtonLanguage.size(); ++i) {
        if (!listButtonLanguage[i])
            continue;
        // Opening puts button 0 at 80 and button 1 at 160 to the right of originPos. An empty slot
        // is skipped but still keeps its place in the row.
        const glm::vec2 target = isOpen ? originPos : originPos + glm::vec2(Spacing * float(i + 1), 0.0f);
        StartRoutine(OpenAnim(target, listButtonLanguage[i]->GetGameObject().GetComponent<RectTransform>(), MoveSeconds));
    }
    // Flipped at once, not when the movement ends; the targets above were already chosen from the
    // old value.
    isOpen = !isOpen;
}

void ButtonLanguageControl::SetImageReview(SpritePtr sprite)
{
    if (reviewImage)
        reviewImage->sprite = std::move(sprite);
    // This is a toggle, so it folds the row only when the row is open.
    OpenListButton();
}

// Each step blends from where the object is now, so the movement starts fast
// and slows down before the final snap.
Routine ButtonLanguageControl::OpenAnim(glm::vec2 targetPos, Ref<RectTransform> obj, float seconds)
{
    if (button)
        button->interactable = false;
    float elapsed = 0.0f;
    while (elapsed < seconds && obj) {
        // With 0.2 seconds in all, the pass at 0.1 covers half of the distance still left. The
        // first pass has a share of 0 and moves nothing.
        obj->anchoredPosition = glm::mix(obj->anchoredPosition, targetPos, elapsed / seconds);
        elapsed += float(Engine::Current().DeltaTime());
        co_await EndOfFrame {};
    }
    // Checked again because the object may have gone during a wait; the blend alone would stop
    // short of the target.
    if (obj)
        obj->anchoredPosition = targetPos;
    if (button)
        button->interactable = true;
}

} // namespace pagelift
