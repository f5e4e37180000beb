/*
 * Builds dialogs from templates and tracks them until they are destroyed. The static Show calls go
 * through the live manager to Open, which finds the template, builds the tree under the manager's
 * object, prepares and shows the dialog, then lists it. The dialog's destroy event leads to
 * Forget, which takes it off the list.
 */
#include "src/ui/ModalManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "src/shell/DebugUtils.h"

#include <algorithm>

namespace pagelift {

namespace {

constexpr const char* TAG = "ModalManager";

} // namespace

void ModalManager::Awake()
{
    m_List.clear();
}

void ModalManager::OnEnable()
{
    s_Instance = this;
}

void ModalManager::OnDisable()
{
    // Another manager may have been enabled since and taken the place; only the current holder
    // clears it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void ModalManager::Reset()
{
    s_Instance = nullptr;
    m_List.clear();
}

Ref<Modal> ModalManager::Show(const std::string& identifier, const ModalContentBase& modalContent,
    const std::vector<ModalButton>& modalButton)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (!s_Instance) {
        DebugUtils::PrintLog(TAG, "Show", "no dialog manager is live; " + identifier + " is not shown",
            DebugUtils::LogType::Error);
        return nullptr;
    }
    return s_Instance->Open(identifier, modalContent, modalButton);
}

Ref<Modal> ModalManager::Show(const std::string& title, const std::string& body, const std::vector<ModalButton>& buttons)
{
    const std::string identifier = s_Instance ? s_Instance->m_DefaultIdentifier : std::string("Default");
    return Show(identifier, GenericModalContent(title, body), buttons);
}

Ref<Modal> ModalManager::Open(const std::string& identifier, const ModalContentBase& modalContent,
    const std::vector<ModalButton>& modalButton)
{
    const ModalDatabase::ModalData* entry = m_ModalDatabase.Find(identifier);
    // An entry may hold an empty factory, and calling an empty std::function throws.
    if (!entry || !entry->factory) {
        DebugUtils::PrintLog(TAG, "Show",
            "Error! Failed to get a modal " + identifier + ". Ensure that the identifier matches the one in the database",
            DebugUtils::LogType::Error);
        return nullptr;
    }
    GameObject* root = entry->factory(&GetGameObject());
    Modal* modal = root ? root->GetComponent<Modal>() : nullptr;
    if (!modal) {
        DebugUtils::PrintLog(TAG, "Show", "the template " + identifier + " makes no dialog", DebugUtils::LogType::Error);
        // The factory has already built its tree under the manager, so a root without a Modal must
        // be destroyed here.
        if (root)
            GameObject::Destroy(root);
        return nullptr;
    }
    modal->Created();
    modal->Show(modalContent, modalButton);
    if (std::find(m_List.begin(), m_List.end(), modal) == m_List.end())
        m_List.push_back(modal);
    // The list holds raw pointers, so this subscription is what keeps destroyed dialogs out of it.
    modal->OnModalDestroy.Add(this, [](Modal* gone) { Forget(gone); });
    return modal;
}

void ModalManager::Forget(Modal* modal)
{
    std::erase(m_List, modal);
}

} // namespace pagelift
