#pragma once

#include "engine/core/Component.h"

namespace pagelift {

// Cuts what its element's descendants draw, and where they take the
// pointer, to the element's rectangle (its bounds on screen).
class RectMask : public Component {
};

} // namespace pagelift
