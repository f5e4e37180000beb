#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pagelift {

class Text;

// Keeps a label in the current language: the translation of its English
// phrase, looked up again whenever the language changes (the picker in the
// menu changes it while the screen is up).
class LocalizedText : public Component {
public:
    std::string phrase;
    Ref<Text> text;

    // Shows the translation now, whatever language it was last shown in.
    void Refresh();

protected:
    void OnEnable() override { Refresh(); }
    void Update() override;

private:
    std::string shownLanguage_;
};

} // namespace pagelift
