#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pagelift {

class Text;

// A panel that shows the last error it was given.
class ErrorControl : public Component {
public:
    Ref<Text> errorContent;

    void OnNewError(const std::string& content);
};

} // namespace pagelift
