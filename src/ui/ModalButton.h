#pragma once

#include <functional>
#include <string>

namespace pagelift {

// The colour of a dialog button picks its background picture and its form:
// the text colours show a caption, the others are icon buttons.
enum class ButtonColor { Yes = 0, No = 1, Close = 2, TextYes = 3, TextNo = 4, Success = 5 };

// One button of a dialog, as the caller describes it.
struct ModalButton {
    std::string Text;
    std::function<void()> Callback;
    bool IsActive = true;
    bool CloseModalOnClick = true;
    ButtonColor Color = ButtonColor::Yes;

    // The usual button: it closes the dialog after its callback.
    static ModalButton Of(std::string text, ButtonColor color, std::function<void()> callback = {})
    {
        ModalButton button;
        button.Text = std::move(text);
        button.Color = color;
        button.Callback = std::move(callback);
        return button;
    }

    static bool IsTextButton(ButtonColor color) { return color == ButtonColor::TextYes || color == ButtonColor::TextNo; }
};

// What a dialog shows. The generic dialog takes a title and a body, the
// loading dialog a body alone.
struct ModalContentBase {
    virtual ~ModalContentBase() = default;
};

struct GenericModalContent : ModalContentBase {
    GenericModalContent(std::string title, std::string body)
        : Title(std::move(title)), Body(std::move(body))
    {
    }
    std::string Title;
    std::string Body;
};

struct LoadingModalContent : ModalContentBase {
    explicit LoadingModalContent(std::string body)
        : Body(std::move(body))
    {
    }
    std::string Body;
};

} // namespace pagelift
