#pragma once

#include "tools/themegen/Figure.h"
#include "engine/model/ModelData.h"

namespace pagelift::themegen {

// The 3D model of a figure: each part cut out of the page and given depth,
// its front face showing the page where the part was drawn (so a capture
// of the coloured page lands on the model as coloured), bound to its bone,
// with the clips "idle" (2 s) and "move" (1 s), both made to loop.
ModelData BuildFigureModel(const Figure& figure);

} // namespace pagelift::themegen
