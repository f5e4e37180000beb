#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "src/ui/ModalButton.h"

#include <vector>

namespace pagelift {

// The base of every dialog: raises OnModalDestroy when it goes, so the
// manager can forget it.
class Modal : public Component {
public:
    Event<Modal*> OnModalDestroy;

    // The base version destroys the dialog at once.
    virtual void Close();
    virtual void Show(const ModalContentBase& modalContent, const std::vector<ModalButton>& modalButton) = 0;

    // Runs once when the manager has made the copy, before Show: a dialog
    // whose template lacks its parts logs it and stays invisible.
    virtual void Created() { }
    bool IsFailedConfig() const { return failedConfig_; }

protected:
    void OnDestroy() override;
    void FailConfig();

private:
    bool failedConfig_ = false;
};

} // namespace pagelift
