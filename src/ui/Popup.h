#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/ui/IPopup.h"

#include <functional>
#include <string>

namespace pagelift {

class Button;
class GameObject;
class Text;

// The base of the in-scene popups: a root panel and two texts.
class Popup : public Component, public IPopup {
public:
    Ref<GameObject> UI;
    Ref<Text> txtHeader;
    Ref<Text> txtMessage;

    const std::string& Header() const { return header; }
    void SetHeader(std::string text);
    const std::string& Message() const { return message; }
    void SetMessage(std::string text);

    void TogglePopup(bool state);
    bool IsActive() const;

    // Sets both texts and shows the panel.
    void OpenPopup(const std::string& header, const std::string& message) override;
    void ClosePopup() override { TogglePopup(false); }

protected:
    // For the popups that cannot open with texts alone.
    void NotImplemented(const char* operation) const;
    // Puts this popup's action on a button's press, replacing the one it put
    // there before; an empty action only takes the old one off.
    void BindAction(Button* button, const std::function<void()>& action);

private:
    std::string header;
    std::string message;
};

} // namespace pagelift
