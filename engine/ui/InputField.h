#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace pagelift {

class Graphic;
class Image;
class Text;

// An editable line (or block) of text. Pressing it selects it and puts the
// caret where it was pressed; typed text goes in at the caret exactly as
// typed, blanks included. Enter ends a single-line edit.
class InputField : public Selectable, public PointerDownHandler, public KeyboardHandler {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    // Made on first use under the text when not given.
    Ref<Image> caret;
    // The most code points the text may hold; 0 for no limit.
    std::size_t characterLimit = 0;
    bool multiLine = false;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    bool IsFocused() const;
    std::size_t CaretOffset() const { return caret_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnKey(Key key) override;
    void OnText(const std::string& utf8) override;
    void OnDeselect() override;

protected:
    void LateUpdate() override;

private:
    void Insert(const std::string& utf8);
    void Changed();
    void PlaceCaret();

    std::string text_;
    std::size_t caret_ = 0;
};

} // namespace pagelift
