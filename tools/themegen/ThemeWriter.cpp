/*
 * Writes a complete theme to disk: pages, asset archive, target database, thumbnail and
 * theme.json. WriteTheme orders the models and calls AddModel for each, which saves the pages at
 * once but adds assets and targets to the archive and database passed in; these are written after
 * the last model. One ok flag runs through it all: after a failure the later file saves and
 * archive additions are skipped, and WriteTheme returns false.
 */
#include "tools/themegen/ThemeWriter.h"

#include "tools/themegen/Figure.h"
#include "tools/themegen/FigureModel.h"
#include "tools/themegen/PageArt.h"
#include "tools/themegen/Pictures.h"
#include "tools/themegen/Sounds.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/TargetDatabase.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/io/AssetArchiveWriter.h"
#include "engine/model/AnimatorController.h"
#include "engine/model/GltfWriter.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace pagelift::themegen {

namespace {

constexpr const char* Tag = "themegen";
constexpr int PageHeight = 1240;              // A4 landscape at 150 dpi
// Nearly the page's own shape: 1754 by 1240 shrinks by about 3.43 both ways.
constexpr int CaptureWidth = 512, CaptureHeight = 362; // what the app's capture makes of a page
constexpr float PageWidthMetres = 0.297f, PageHeightMetres = 0.210f;
const char* SampleCaptions[] = {"sunny day", "night sky", "rainbow"};

// Turns "sea turtle" into "sea_turtle" for page files and sample captions; archive entries keep
// the model's name with its space.
std::string FileStem(std::string name)
{
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return name;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

bool SaveFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too, since writing to a failed stream does nothing and leaves it
    // failed.
    if (!out) {
        Log::Error(Tag, "cannot write " + path.string());
        return false;
    }
    return true;
}

// The names idle and move have to match the clips BuildFigureModel makes.
std::string AnimatorJson(const std::string& model)
{
    AnimatorController controller;
    controller.name = model + "_animator";
    controller.defaultState = "idle";
    controller.states = {{"idle", "idle", true, 1.0f}, {"move", "move", true, 1.0f}};
    return controller.ToJson();
}

std::string ThemeJson(const ThemePlan& theme, const std::string& archiveName)
{
    nlohmann::ordered_json doc;
    doc["themeId"] = theme.themeId;
    doc["name"] = theme.folder;
    doc["title"] = theme.title;
    doc["description"] = theme.description;
    doc["status"] = 1;
    doc["thumbnail"] = "thumbnail.png";
    doc["dlcs"] = nlohmann::ordered_json::array();
    for (const DlcPlan& dlc : theme.dlcs)
        doc["dlcs"].push_back({{"dlcId", dlc.dlcId}, {"name", dlc.name}, {"description", ""}, {"status", "1"}, {"content", dlc.content}});
    // The outer braces make an array with one version object in it. The version and the first
    // package must agree with the folder and archive name WriteTheme uses.
    doc["versions"] = {{{"version", "1"}, {"createdAt", "2026-01-01T00:00:00Z"}, {"status", 1}, {"packages", {archiveName, "database.xml", "database.dat"}}}};
    return doc.dump(2) + "\n";
}

RgbaBuffer AsBuffer(const Bitmap& image)
{
    RgbaBuffer buffer(image.Width(), image.Height());
    buffer.pixels = image.Bytes();
    return buffer;
}

// Everything of one model: its page and coloured page (written to disk), and
// its assets in the archive. Returns the coloured page.
Bitmap AddModel(const ModelPlan& model, std::uint32_t seed, const std::string& prefix, const std::filesystem::path& folder, bool speak,
    AssetArchiveWriter& archive, TargetDatabase& database, bool& ok)
{
    // The page takes seed, its coloured copy seed + 1, the narrations + 2 and + 3, the samples +
    // 10 to + 12. WriteTheme moves on by 100 for each model, so these don't collide.
    Figure figure = MakeFigure(model.name);
    Bitmap page = DrawPage(figure, PageHeight, seed);
    Bitmap coloured = ColourPage(page, seed + 1);
    std::string stem = FileStem(model.name);
    // The right side of && runs only while ok holds, so after a failure the encoding and speech
    // work in these lines is skipped as well.
    ok = ok && SaveFile(folder / "pages" / (stem + "_page.png"), ImageCodec::EncodePng(page));
    // The coloured page is photo-like: JPEG keeps it small and quick to write.
    ok = ok && SaveFile(folder / "pages" / (stem + "_page_coloured.jpg"), ImageCodec::EncodeJpeg(coloured, 92));
    // The target is built from the uncoloured page, so it doesn't depend on any one colouring.
    database.targets.push_back(BuildTarget(model.name, PageWidthMetres, PageHeightMetres, AsBuffer(page)));

    std::string group = model.dlc.empty() ? "default" : model.dlc;
    ok = ok && archive.Add(prefix + "model/" + group + "/" + model.name + ".glb", GltfWriter::WriteGlb(BuildFigureModel(figure)));
    ok = ok && archive.Add(prefix + "animators/" + model.name + "_animator.json", Bytes(AnimatorJson(model.name)));
    // The theme folder doubles as scratch space. Both narrations use the same file name in it, so
    // they have to run one after the other.
    ok = ok && archive.Add(prefix + "sounds/" + model.name + "_sound_vn.wav", Narration(model.vietnamese, "vi", seed + 2, speak, folder));
    ok = ok && archive.Add(prefix + "sounds/" + model.name + "_sound_us.wav", Narration(model.english, "en-us", seed + 3, speak, folder));
    std::uint32_t sampleSeed = seed + 10;
    for (const char* caption : SampleCaptions) {
        Bitmap sample = Shrink(ColourPage(page, sampleSeed++), CaptureWidth, CaptureHeight);
        ok = ok && archive.Add(prefix + "samples/" + model.name + "_sample_" + FileStem(caption) + ".jpg", ImageCodec::EncodeJpeg(sample, 90));
    }
    return coloured;
}

} // namespace

bool WriteTheme(const ThemePlan& theme, const std::filesystem::path& out, bool speak)
{
    std::filesystem::path folder = out / theme.folder;
    std::filesystem::path version = folder / "1";
    std::error_code error;
    std::filesystem::create_directories(version, error);
    std::filesystem::create_directories(folder / "pages", error);
    if (error) {
        Log::Error(Tag, "cannot create " + folder.string() + ": " + error.message());
        return false;
    }
    const std::string prefix = "assets/themes/" + theme.folder + "/";
    AssetArchiveWriter archive;
    TargetDatabase database;
    bool ok = true;
    Bitmap thumbnailSource;
    // Theme 1 starts at 1000 and its three models use 1000, 1100 and 1200. With more than ten
    // models a theme would run into the seeds of the next id.
    auto seed = static_cast<std::uint32_t>(theme.themeId * 1000);
    // Default models first, then each DLC's, so the archive lists them in the order the app shows them.
    std::vector<const ModelPlan*> ordered;
    for (const ModelPlan& model : theme.models)
        if (model.dlc.empty())
            ordered.push_back(&model);
    for (const ModelPlan& model : theme.models)
        if (!model.dlc.empty())
            ordered.push_back(&model);
    for (const ModelPlan* model : ordered) {
        Bitmap coloured = AddModel(*model, seed, prefix, folder, speak, archive, database, ok);
        // The first model in the order supplies the thumbnail, so a default model is preferred to
        // a DLC one. The theme needs at least one model for this.
        if (thumbnailSource.Empty())
            thumbnailSource = coloured;
        seed += 100;
    }
    // Backgrounds are opaque and large: JPEG loads several times faster than PNG.
    for (const char* name : {"backgroundmenu", "backgroundscan"})
        ok = ok && archive.Add(prefix + "ui/" + name + ".jpg", ImageCodec::EncodeJpeg(InterfacePicture(name, theme.colour), 90));
    for (const char* name : {"playbutton", "sendbutton"})
        ok = ok && archive.Add(prefix + "ui/" + name + ".png", ImageCodec::EncodePng(InterfacePicture(name, theme.colour)));
    ok = ok && archive.Add(prefix + "audio/backgroundmusic.ogg", BackgroundMusic(static_cast<std::uint32_t>(theme.themeId)));

    const std::string archiveName = "android_bundle_" + theme.folder + ".thmarc";
    // Runs only if every step before it succeeded, so an archive with a failed addition isn't
    // written.
    ok = ok && archive.Write(version / archiveName);
    // Runs even when ok is already false; an empty string means success.
    if (std::string failure = WriteTargetDatabase(version, database); !failure.empty()) {
        Log::Error(Tag, "cannot write the target database: " + failure);
        ok = false;
    }
    ok = ok && SaveFile(folder / "thumbnail.png", ImageCodec::EncodePng(Shrink(thumbnailSource, CaptureWidth, CaptureHeight)));
    // This comes last, so in a fresh folder theme.json appears only once everything else has been
    // written.
    ok = ok && SaveFile(folder / "theme.json", Bytes(ThemeJson(theme, archiveName)));
    return ok;
}

} // namespace pagelift::themegen
