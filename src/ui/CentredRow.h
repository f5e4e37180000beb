#pragma once

#include "engine/core/Component.h"

namespace pagelift {

// Keeps a horizontal row of a scroll list in the middle of its view while
// the row is narrower than the view (two themes on a wide screen), and at
// its usual left margin once it scrolls. Sits on the row's object, beside
// its HorizontalLayoutGroup.
class CentredRow : public Component {
public:
    float margin = 24.0f;

protected:
    void LateUpdate() override;
};

} // namespace pagelift
