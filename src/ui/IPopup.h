#pragma once

#include <string>

namespace pagelift {

// An in-scene popup: a panel that already exists and is filled and shown.
class IPopup {
public:
    virtual ~IPopup() = default;
    virtual void OpenPopup(const std::string& header, const std::string& message) = 0;
    virtual void ClosePopup() = 0;
};

} // namespace pagelift
