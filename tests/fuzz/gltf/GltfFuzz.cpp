// Imports arbitrary bytes as a binary glTF model and samples its clips: bad
// indices, huge counts and broken containers must give errors, never a crash.
#include "engine/core/Log.h"
#include "engine/model/GltfImporter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        pagelift::Log::SetSink([](pagelift::LogLevel, std::string_view) { });
        return true;
    }();
    (void)quiet;
    pagelift::GltfLimits limits;
    limits.maxVertices = 1u << 16;
    limits.maxIndices = 1u << 18;
    limits.maxKeys = 1u << 12;
    auto model = pagelift::GltfImporter::ImportGlb({data, size}, "fuzz", limits);
    if (!model)
        return 0;
    std::vector<pagelift::NodePose> poses(model->nodes.size());
    for (const auto& clip : model->clips) {
        for (float t : {-1.0f, 0.0f, clip.duration * 0.37f, clip.duration, clip.duration + 5.0f})
            clip.Sample(t, poses);
    }
    return 0;
}
