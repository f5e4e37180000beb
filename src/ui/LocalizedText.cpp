/*
 * Compares the manager's current language with the one last shown at each Update, and sets the
 * label's text again when they differ.
 */
#include "src/ui/LocalizedText.h"

#include "engine/ui/Text.h"
#include "src/ui/LocalizationManager.h"

namespace pagelift {

void LocalizedText::Refresh()
{
    LocalizationManager& translations = LocalizationManager::Instance();
    shownLanguage_ = translations.CurrentLanguage();
    if (text)
        text->SetText(translations.GetTranslation(phrase));
}

void LocalizedText::Update()
{
    if (LocalizationManager::Instance().CurrentLanguage() != shownLanguage_)
        Refresh();
}

} // namespace pagelift
