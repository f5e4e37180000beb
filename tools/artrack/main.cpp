// artrack: runs the image-target tracker over a picture, an image sequence (a
// folder, or a pattern such as frame_%04d.png), a video or a camera, and
// prints per frame the targets found with their corners in pixels:
//
//   frame 12: cat TL 101.2,80.4 TR 300.0,82.1 BR 305.3,240.8 BL 98.7,238.0
//
//   artrack DATABASE_XML INPUT [--max-frames N] [--each-frame]
//   artrack DATABASE_XML --camera INDEX [--max-frames N]
//
// In a sequence a page counts as found from its second frame in a row that
// detects and verifies it, as in the app; a single picture, or every frame
// with --each-frame, is judged on its own.
#include "engine/ar/ImageTracker.h"
#include "engine/ar/TargetDatabase.h"
#include "engine/ar/VideoCaptureSource.h"

#include <CLI/CLI.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>

using namespace pagelift;

namespace {

constexpr const char* kFoundRule =
    "A page counts as found once the tracker has detected it and verified the fit against the page's lines: in a "
    "video, a camera or an image sequence on the second frame in a row that does so (as in the app), in a single "
    "picture (or every frame with --each-frame) in that frame alone.\n";

void PrintFrame(int index, const std::vector<TargetTrackingResult>& results, bool eachFrame)
{
    std::printf("frame %d:", index);
    bool any = false;
    for (const auto& r : results) {
        if (!(eachFrame ? r.seen : r.found))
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

bool IsPattern(const std::string& input)
{
    return input.find('%') != std::string::npos;
}

bool IsSinglePicture(const std::string& input)
{
    std::error_code ec;
    return !IsPattern(input) && std::filesystem::is_regular_file(input, ec) && cv::haveImageReader(input);
}

} // namespace

int main(int argc, char** argv)
{
    // The media library's own warnings would bury ours: a failure is reported
    // below in one line.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    CLI::App app{"Tracks AR targets in pictures, videos or a camera"};
    app.footer(kFoundRule);
    std::string xml, input;
    int camera = -1;
    int maxFrames = -1;
    bool eachFrame = false;
    app.add_option("database", xml, "path of database.xml")->required();
    auto* inputOption = app.add_option("input", input, "picture, folder of pictures, picture pattern or video");
    auto* cameraOption = app.add_option("--camera", camera, "camera index");
    inputOption->excludes(cameraOption);
    app.add_option("--max-frames", maxFrames, "stop after this many frames");
    app.add_flag("--each-frame", eachFrame, "judge every frame on its own, as a single picture is");
    CLI11_PARSE(app, argc, argv);
    if (input.empty() && camera < 0) {
        std::fprintf(stderr, "error: give an input or --camera\n");
        return 2;
    }
    std::error_code ec;
    if (!input.empty() && !IsPattern(input) && !std::filesystem::exists(input, ec)) {
        std::fprintf(stderr, "error: no such input: %s\n", input.c_str());
        return 1;
    }
    const auto database = LoadTargetDatabase(xml);
    if (!database.database) {
        std::fprintf(stderr, "error: %s\n", database.error.c_str());
        return 1;
    }
    const std::string sourceName = camera >= 0 ? "camera " + std::to_string(camera) : input;
    auto source = camera >= 0 ? VideoCaptureSource::OpenDevice(camera) : VideoCaptureSource::OpenFile(input);
    if (!source) {
        std::fprintf(stderr, "error: cannot open %s\n", sourceName.c_str());
        return 1;
    }
    eachFrame = eachFrame || IsSinglePicture(input);
    ImageTracker tracker;
    std::vector<const TargetRecord*> targets;
    for (const auto& t : database.database->targets)
        targets.push_back(&t);
    tracker.SetTargets(targets);
    RgbaBuffer frame;
    int frames = 0;
    for (; (maxFrames < 0 || frames < maxFrames) && source->Read(frame); ++frames) {
        // Each picture judged on its own starts with nothing found or followed.
        if (eachFrame)
            tracker.Reset();
        PrintFrame(frames, tracker.Process(frame), eachFrame);
    }
    if (frames == 0 && maxFrames != 0) {
        std::fprintf(stderr, "error: no readable frame in %s\n", sourceName.c_str());
        return 1;
    }
    return 0;
}
