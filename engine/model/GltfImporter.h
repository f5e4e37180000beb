#pragma once

#include "engine/model/ModelData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pagelift {

// Bounds on what one model may hold; a file beyond them is refused before
// its data is copied.
struct GltfLimits {
    std::size_t maxNodes = 4096;
    std::size_t maxVertices = 1u << 22;  // per primitive
    std::size_t maxIndices = 1u << 24;   // per primitive
    std::size_t maxKeys = 1u << 20;      // per animation channel
    std::size_t maxJoints = 1024;        // per skin
};

// Reads a binary glTF 2.0 file (".glb") into ModelData. The file is not
// trusted: every index, count and byte range is checked, external files are
// never opened (only the file's own buffer and data URIs are read), and
// embedded pictures are kept encoded. A file that fails a check gives one
// log line naming the problem and no model.
class GltfImporter {
public:
    static std::optional<ModelData> ImportGlb(std::span<const std::uint8_t> bytes, std::string name, const GltfLimits& limits = {});
};

} // namespace pagelift
