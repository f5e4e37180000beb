// Fuzzes the target database reader. An input is the XML text, a zero byte,
// then the data file's bytes.
#include "engine/ar/TargetDatabase.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = std::find(data, data + size, uint8_t(0));
    const std::string_view xml(reinterpret_cast<const char*>(data), std::size_t(split - data));
    const std::span<const uint8_t> dat = split == data + size ? std::span<const uint8_t>()
                                                               : std::span<const uint8_t>(split + 1, data + size);
    const auto result = pagelift::ParseTargetDatabase(xml, dat);
    // A database that loads must hold what the tracker relies on.
    if (result.database) {
        for (const auto& target : result.database->targets) {
            for (const auto& set : target.featureSets) {
                if (set.descriptors.size() != set.keypoints.size() * pagelift::kTargetDescriptorBytes)
                    __builtin_trap();
            }
            if (target.reference.pixels.size() != std::size_t(target.reference.width) * target.reference.height)
                __builtin_trap();
        }
    }
    return 0;
}
