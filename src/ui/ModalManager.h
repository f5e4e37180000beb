#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/ui/Modal.h"
#include "src/ui/ModalDatabase.h"

#include <string>
#include <vector>

namespace pagelift {

// Opens dialogs from its database as the newest children of its own
// interface node, so each new one is drawn above those already open, and
// keeps the list of open dialogs until each is destroyed. There is no queue:
// any number may be open at once, the same message twice.
class ModalManager : public Component {
public:
    ModalDatabase m_ModalDatabase;
    std::string m_DefaultIdentifier = "Default";

    static ModalManager* Instance() { return s_Instance; }

    // None (and an error line) for an identifier the database lacks.
    static Ref<Modal> Show(const std::string& identifier, const ModalContentBase& modalContent,
        const std::vector<ModalButton>& modalButton = {});
    // A generic dialog under the default identifier.
    static Ref<Modal> Show(const std::string& title, const std::string& body, const std::vector<ModalButton>& buttons);

    // Dialogs created and not yet destroyed (a closing one still counts).
    static int Count() { return static_cast<int>(m_List.size()); }
    static const std::vector<Modal*>& OpenModals() { return m_List; }

    // Closes every dialog present (removeAll), or every dialog of kind T.
    template <typename T>
    static void RemoveAll(bool removeAll)
    {
        // Copy: a dialog without a closing clip leaves the list at once.
        const std::vector<Modal*> open = m_List;
        for (Modal* modal : open) {
            if (removeAll || dynamic_cast<T*>(modal))
                modal->Close();
        }
    }

    // Forgets the live manager and the open list (tests start afresh).
    static void Reset();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Modal> Open(const std::string& identifier, const ModalContentBase& modalContent,
        const std::vector<ModalButton>& modalButton);
    static void Forget(Modal* modal);

    static inline ModalManager* s_Instance = nullptr;
    static inline std::vector<Modal*> m_List;
};

} // namespace pagelift
