#pragma once

#include "engine/gfx/Texture.h"

#include <string>

namespace pagelift {

// One ready-coloured sample of a model, as the model scene offers it.
struct ModelSample {
    int SampleId = 0;          // 0-based position in its model's list
    std::string SampleHeader;  // the caption shown for the sample
    TexturePtr SampleTexture;
};

} // namespace pagelift
