// ardb: builds a theme's AR target database ("database.xml" and
// "database.dat") from page images, and rates each page for tracking.
//
//   ardb build OUT_DIR --page NAME,IMAGE,WIDTH_MM,HEIGHT_MM [--page ...] [--strict]
//   ardb rate DATABASE_XML|FOLDER
//
// WIDTH_MM and HEIGHT_MM are the printed page's size in millimetres (the
// capture plane's). A page that will track poorly, or whose size does not fit
// its picture's shape, is reported with a warning; --strict makes that an
// error. OUT_DIR is created when it does not exist.
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/TargetDatabase.h"
#include "engine/core/FromChars.h"

#include <CLI/CLI.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace pagelift;

namespace {

// A page size whose shape differs from its picture's by more than this is
// most likely a typo or the sides swapped.
constexpr float kAspectTolerance = 0.02f;

struct PageArgument {
    std::string name;
    std::string image;
    float width = 0;
    float height = 0;
};

// The whole text must be a positive, finite number: "297mm" or "abc" is refused.
bool ParseMillimetres(const std::string& text, float& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = FromChars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value) && value > 0;
}

bool ParsePage(const std::string& text, PageArgument& page)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    if (parts.size() != 4 || parts[0].empty())
        return false;
    page.name = parts[0];
    page.image = parts[1];
    return ParseMillimetres(parts[2], page.width) && ParseMillimetres(parts[3], page.height);
}

bool ReadPage(const std::string& path, RgbaBuffer& page)
{
    const cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
    if (image.empty())
        return false;
    page = RgbaBuffer(image.cols, image.rows);
    cv::Mat rgba(image.rows, image.cols, CV_8UC4, page.pixels.data());
    cv::cvtColor(image, rgba, cv::COLOR_BGR2RGBA);
    return true;
}

// Prints the rating; returns whether the page got warnings.
bool Report(const TargetRecord& target)
{
    const TrackabilityRating rating = RateTarget(target);
    std::printf("%s: %d/5 stars, %d points to follow\n", target.name.c_str(), rating.stars, rating.trackPoints);
    for (std::size_t i = 0; i < rating.scales.size(); ++i)
        std::printf("  head-on, scale %zu: %d features, %.0f%% of the page covered\n", i, rating.scales[i].features,
                    rating.scales[i].spread * 100);
    for (std::size_t i = 0; i < rating.views.size(); ++i)
        std::printf("  view %zu: %d features, %.0f%% of the page covered\n", i, rating.views[i].features,
                    rating.views[i].spread * 100);
    for (const auto& warning : rating.warnings)
        std::fprintf(stderr, "warning: %s: %s\n", target.name.c_str(), warning.c_str());
    return !rating.warnings.empty();
}

// Returns whether the given size contradicts the picture's shape.
bool WarnOnShape(const PageArgument& page, const RgbaBuffer& image)
{
    const float given = page.width / page.height;
    const float drawn = float(image.width) / float(image.height);
    if (std::abs(given / drawn - 1) <= kAspectTolerance)
        return false;
    std::fprintf(stderr,
                 "warning: %s: %g x %g mm has the shape %.3f, but its picture (%d x %d) has %.3f: check the size "
                 "(width first)\n",
                 page.name.c_str(), page.width, page.height, given, image.width, image.height, drawn);
    return true;
}

int Build(const std::string& out, const std::vector<std::string>& pages, bool strict)
{
    TargetDatabase database;
    bool warned = false;
    for (const auto& text : pages) {
        PageArgument page;
        if (!ParsePage(text, page)) {
            std::fprintf(stderr, "error: --page wants NAME,IMAGE,WIDTH_MM,HEIGHT_MM (sizes in millimetres), got '%s'\n", text.c_str());
            return 2;
        }
        if (database.Find(page.name)) {
            std::fprintf(stderr, "error: page '%s' given twice\n", page.name.c_str());
            return 2;
        }
        RgbaBuffer image;
        if (!ReadPage(page.image, image)) {
            std::fprintf(stderr, "error: cannot read image %s\n", page.image.c_str());
            return 1;
        }
        warned = WarnOnShape(page, image) || warned;
        database.targets.push_back(BuildTarget(page.name, page.width, page.height, image));
        warned = Report(database.targets.back()) || warned;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "error: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    if (const std::string error = WriteTargetDatabase(out, database); !error.empty()) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s/database.xml and database.dat (%zu targets)\n", out.c_str(), database.targets.size());
    return strict && warned ? 3 : 0;
}

int Rate(std::string xml)
{
    // A theme folder holds its database under the usual name.
    std::error_code ec;
    if (std::filesystem::is_directory(xml, ec))
        xml = (std::filesystem::path(xml) / "database.xml").string();
    const auto result = LoadTargetDatabase(xml);
    if (!result.database) {
        std::fprintf(stderr, "error: %s\n", result.error.c_str());
        return 1;
    }
    for (const auto& target : result.database->targets)
        Report(target);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Builds and rates AR target databases"};
    app.require_subcommand(1);
    auto* build = app.add_subcommand("build", "build database.xml and database.dat from page images");
    std::string out;
    std::vector<std::string> pages;
    bool strict = false;
    build->add_option("out", out, "folder to write the database into (created when missing)")->required();
    build->add_option("--page", pages, "NAME,IMAGE,WIDTH_MM,HEIGHT_MM: the printed page's width and height in millimetres")
        ->required();
    build->add_flag("--strict", strict, "fail when a page will track poorly");
    auto* rate = app.add_subcommand("rate", "rate the pages of a database");
    std::string xml;
    rate->add_option("database", xml, "path of database.xml, or the folder that holds it")->required();
    CLI11_PARSE(app, argc, argv);
    if (*build)
        return Build(out, pages, strict);
    return Rate(xml);
}
