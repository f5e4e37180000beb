// artrack: runs the image-target tracker over an image, an image sequence (a
// folder, or a pattern such as frame_%04d.png), a video or a camera, and
// prints per frame the targets found with their corners in pixels:
//
//   frame 12: cat TL 101.2,80.4 TR 300.0,82.1 BR 305.3,240.8 BL 98.7,238.0
//
//   artrack DATABASE_XML INPUT [--max-frames N]
//   artrack DATABASE_XML --camera INDEX [--max-frames N]
#include "engine/ar/ImageTracker.h"
#include "engine/ar/TargetDatabase.h"
#include "engine/ar/VideoCaptureSource.h"

#include <CLI/CLI.hpp>

#include <cstdio>

using namespace pagelift;

namespace {

void PrintFrame(int index, const std::vector<TargetTrackingResult>& results)
{
    std::printf("frame %d:", index);
    bool any = false;
    for (const auto& r : results) {
        if (!r.found)
            continue;
        any = true;
        const char* labels[] = {"TL", "TR", "BR", "BL"};
        std::printf(" %s", r.name.c_str());
        for (int k = 0; k < 4; ++k)
            std::printf(" %s %.1f,%.1f", labels[k], r.outline[k].x, r.outline[k].y);
        std::printf(";");
    }
    std::printf(any ? "\n" : " -\n");
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Tracks AR targets in images, videos or a camera"};
    std::string xml, input;
    int camera = -1;
    int maxFrames = -1;
    app.add_option("database", xml, "path of database.xml")->required();
    auto* inputOption = app.add_option("input", input, "image, folder of images, image pattern or video");
    auto* cameraOption = app.add_option("--camera", camera, "V4L2 camera index");
    inputOption->excludes(cameraOption);
    app.add_option("--max-frames", maxFrames, "stop after this many frames");
    CLI11_PARSE(app, argc, argv);
    if (input.empty() && camera < 0) {
        std::fprintf(stderr, "error: give an input or --camera\n");
        return 2;
    }
    const auto database = LoadTargetDatabase(xml);
    if (!database.database) {
        std::fprintf(stderr, "error: %s\n", database.error.c_str());
        return 1;
    }
    auto source = camera >= 0 ? VideoCaptureSource::OpenDevice(camera) : VideoCaptureSource::OpenFile(input);
    if (!source)
        return 1;
    ImageTracker tracker;
    std::vector<const TargetRecord*> targets;
    for (const auto& t : database.database->targets)
        targets.push_back(&t);
    tracker.SetTargets(targets);
    RgbaBuffer frame;
    for (int i = 0; (maxFrames < 0 || i < maxFrames) && source->Read(frame); ++i)
        PrintFrame(i, tracker.Process(frame));
    return 0;
}
