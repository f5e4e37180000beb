// Opens a theme's asset archive and loads every asset in it, as the app does
// when it loads a theme, and prints how long that takes and how much memory
// it needs at its peak, beside the archive's unpacked size.
//
//   asset_bench [ARCHIVE.thmarc] [--runs N]
// Without an archive it generates the sample themes into a temporary folder
// and measures the first theme.
#include "engine/model/AssetBundle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pagelift::AssetBundle;

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    }
    return -1;
}

// Linux keeps the peak resident size since the last reset: "5" resets it.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Loaded {
    std::vector<std::shared_ptr<void>> assets;
    std::size_t keptBytes = 0; // what the loaded assets hold: pixels, sound files, vertex data
    int failures = 0;
};

std::size_t Bytes(const pagelift::Texture& texture)
{
    return texture.Pixels().ByteSize();
}

std::size_t Bytes(const pagelift::ModelTemplate& model)
{
    std::size_t bytes = 0;
    for (const auto& mesh : model.Meshes()) {
        bytes += mesh->positions.size() * sizeof(glm::vec3) + mesh->normals.size() * sizeof(glm::vec3) + mesh->uvs.size() * sizeof(glm::vec2)
            + mesh->joints.size() * sizeof(glm::u16vec4) + mesh->weights.size() * sizeof(glm::vec4) + mesh->indices.size() * sizeof(std::uint32_t);
    }
    return bytes;
}

Loaded LoadEverything(const std::filesystem::path& archive)
{
    Loaded loaded;
    auto bundle = AssetBundle::Open(archive);
    if (!bundle) {
        loaded.failures = 1;
        return loaded;
    }
    auto keep = [&](std::shared_ptr<void> asset, std::size_t bytes) {
        if (!asset)
            ++loaded.failures;
        loaded.keptBytes += bytes;
        loaded.assets.push_back(std::move(asset));
    };
    for (const std::string& path : bundle->AssetPaths()) {
        if (path.ends_with(".glb")) {
            auto model = bundle->LoadModel(path);
            keep(model, model ? Bytes(*model) : 0);
        } else if (path.ends_with(".json")) {
            keep(bundle->LoadAnimatorController(path), 0);
        } else if (path.ends_with(".png") || path.ends_with(".jpg")) {
            auto texture = bundle->LoadTexture(path);
            keep(texture, texture ? Bytes(*texture) : 0);
        } else if (path.ends_with(".wav") || path.ends_with(".ogg")) {
            auto clip = bundle->LoadAudioClip(path);
            keep(clip, clip ? clip->Bytes().size() : 0);
        }
    }
    bundle->Release();
    return loaded;
}

std::filesystem::path SampleArchive()
{
#ifdef PAGELIFT_THEMEGEN
    auto out = std::filesystem::temp_directory_path() / "pagelift-asset-bench";
    std::filesystem::remove_all(out);
    std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + out.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    return out / "animals" / "1" / "android_bundle_animals.thmarc";
#else
    return {};
#endif
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path archive;
    int runs = 10;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            archive = arg;
    }
    if (archive.empty())
        archive = SampleArchive();
    auto probe = pagelift::AssetArchive::Open(archive);
    if (!probe) {
        std::fprintf(stderr, "no archive to measure\n");
        return 1;
    }
    const double unpackedMb = static_cast<double>(probe->UnpackedSize()) / (1024.0 * 1024.0);
    const std::size_t assets = probe->AssetPaths().size();
    probe.reset();

    std::vector<double> times;
    long peakKb = 0, keptKb = 0;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        long before = StatusKilobytes("VmRSS:");
        ResetPeak();
        auto start = std::chrono::steady_clock::now();
        Loaded loaded = LoadEverything(archive);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        peakKb = std::max(peakKb, StatusKilobytes("VmHWM:") - before);
        keptKb = std::max(keptKb, static_cast<long>(loaded.keptBytes / 1024));
        failures += loaded.failures;
    }
    std::sort(times.begin(), times.end());
    std::printf("archive: %s\n", archive.c_str());
    std::printf("assets: %zu, unpacked %.2f MB, failed loads %d\n", assets, unpackedMb, failures);
    std::printf("open and load everything: min %.1f ms, median %.1f ms, max %.1f ms over %d runs (goal: under 200 ms)\n",
        times.front(), times[times.size() / 2], times.back(), runs);
    // Decoded pictures are bigger than their files, so what the loaded assets
    // keep is shown apart from what the load needs on top of that.
    double peakMb = static_cast<double>(peakKb) / 1024.0, keptMb = static_cast<double>(keptKb) / 1024.0;
    std::printf("memory: peak %.2f MB above the start of a load, of which the loaded assets keep %.2f MB\n", peakMb, keptMb);
    std::printf("working memory of the load beyond what it keeps: %.2f MB, %.2fx the unpacked size (goal: under 2x)\n",
        peakMb - keptMb, (peakMb - keptMb) / unpackedMb);
    return failures ? 1 : 0;
}
