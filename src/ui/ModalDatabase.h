#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;

// The dialog templates by identifier. A template is a factory that builds a
// dialog's object tree under the given parent and returns its root, which
// carries a Modal component.
struct ModalDatabase {
    using Template = std::function<GameObject*(GameObject* parent)>;

    struct ModalData {
        std::string identifier;
        Template factory;
    };

    std::vector<ModalData> m_ModalData;

    // The first entry with exactly this identifier, or none.
    const ModalData* Find(const std::string& identifier) const
    {
        for (const ModalData& entry : m_ModalData) {
            if (entry.identifier == identifier)
                return &entry;
        }
        return nullptr;
    }
};

} // namespace pagelift
