#pragma once

#include "engine/gfx/Bitmap.h"

#include <string>
#include <vector>

namespace pagelift::themegen {

struct ModelPlan {
    std::string name;
    std::string vietnamese; // the words of the "vn" narration
    std::string english;    // the words of the "us" narration
    std::string dlc;        // the DLC content folder, empty for a default model
};

struct DlcPlan {
    int dlcId = 0;
    std::string name;
    std::string content;
};

struct ThemePlan {
    std::string folder; // also the theme's name
    int themeId = 0;
    std::string title;
    std::string description;
    Rgba8 colour;
    std::vector<ModelPlan> models;
    std::vector<DlcPlan> dlcs;
};

// The two sample themes.
std::vector<ThemePlan> SampleThemes();

} // namespace pagelift::themegen
