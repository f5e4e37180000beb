#pragma once

#include "engine/model/ModelData.h"

#include <cstdint>
#include <vector>

namespace pagelift {

// Writes ModelData as a binary glTF 2.0 file: the theme generator's models,
// and test files. It writes what it is given without checks, so a test can
// also make a file with broken indices. The output depends only on the input.
class GltfWriter {
public:
    static std::vector<std::uint8_t> WriteGlb(const ModelData& model);
};

} // namespace pagelift
