#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagelift {

// One hand-over waiting for upload: the model the texture belongs to and the
// complete JPEG file.
struct ScanModel {
    std::string model;
    std::vector<std::uint8_t> bytes;
};

} // namespace pagelift
