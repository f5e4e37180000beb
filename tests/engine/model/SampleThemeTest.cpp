/*
 * Runs the theme generator into a temporary folder and checks what it wrote from four sides. The
 * test first fills the fixture's folder, and the checks then read from it, so generation has to
 * come first. One check loads the archives, pages and target databases through the engine, one
 * asks a running devserver which themes it lists, one generates again and compares bytes, and one
 * runs a second program that draws the models and measures the pictures. The checks share nothing
 * but that folder, so their order among themselves does not matter.
 */
#include "engine/ar/TargetDatabase.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/model/AssetBundle.h"

#include "tests/support/DevServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NodeProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace pagelift {
namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A file that cannot be opened reads as an empty vector instead of failing. In the comparison of
// two runs, a non-empty file that the second run did not write therefore shows up as a mismatch.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The single quotes keep a path with spaces in one shell argument. A failed ASSERT returns from
// this helper only, and the caller carries on, which is also why the helper has to return void.
void Generate(const std::filesystem::path& out)
{
    std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + out.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The generator takes several seconds, so one test runs it (twice, to see
// that it repeats itself) and checks everything on what it wrote.
class SampleThemeTest : public ::testing::Test {
protected:
    void CheckEveryAssetLoads();
    void CheckTheDevserverServesThem();
    void CheckASecondRunWritesTheSameBytes();
    void CheckModelsDrawWithTheirSamples();
    std::filesystem::path Themes() const { return out_.Path(); }

    // Each test object gets its own folder, and the checks reach it through Themes(). It has to
    // outlive the devserver started on it, which holds here because that server is local to one
    // check.
    test::TempDir out_;
};

TEST_F(SampleThemeTest, GeneratesTwoCompleteThemesTheDevserverServes)
{
    Generate(Themes());
    CheckEveryAssetLoads();
    CheckTheDevserverServesThem();
    CheckASecondRunWritesTheSameBytes();
    CheckModelsDrawWithTheirSamples();
}

void SampleThemeTest::CheckEveryAssetLoads()
{
    // The names stand in the order expected from both the archive and database.xml, since the two
    // lists are compared as sequences. Sorting them would break those comparisons.
    const std::map<std::string, std::vector<std::string>> models {{"animals", {"dog", "cat", "sea turtle"}}, {"garden", {"rabbit", "duck"}}};
    ManualClock clock;
    Engine engine {clock};
    // The capture starts before the first bundle is opened, so that the error count at the end
    // covers the loading of both themes.
    test::LogCapture log;
    for (const auto& [theme, names] : models) {
        SCOPED_TRACE(theme);
        // For "animals" this gives animals/1/android_bundle_animals.thmarc under the output
        // folder.
        auto bundle = AssetBundle::Open(Themes() / theme / "1" / ("android_bundle_" + theme + ".thmarc"));
        ASSERT_TRUE(bundle);
        std::vector<std::string> found;
        for (const std::string& path : bundle->AssetPaths()) {
            if (Contains(path, "/model/") && path.ends_with(".glb"))
                found.push_back(AssetArchive::BareName(path));
        }
        EXPECT_EQ(found, names) << "models in archive order, default before DLC";
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            std::string path;
            // The leading slash makes the whole file name match, so a name that merely ends in
            // "cat" is not taken for the cat. If nothing matches, the path stays empty and the
            // load below is what fails.
            for (const std::string& p : bundle->AssetPaths())
                if (p.ends_with("/" + name + ".glb"))
                    path = p;
            auto model = bundle->LoadModel(path);
            ASSERT_TRUE(model);
            EXPECT_EQ(model->Name(), name);
            auto controller = bundle->LoadAnimatorController(name + "_animator");
            ASSERT_TRUE(controller);
            // A controller refers to clips by name, so a state whose clip is absent from the model
            // would have nothing to play.
            for (const auto& state : controller->states)
                EXPECT_TRUE(model->Data().FindClip(state.clip)) << state.clip;
            EXPECT_TRUE(model->Meshes().at(0)->IsSkinned());
            for (const char* language : {"vn", "us"})
                EXPECT_TRUE(bundle->LoadAudioClip(name + "_sound_" + language)) << language;
            int samples = 0;
            for (const std::string& p : bundle->AssetPaths()) {
                // The "_sample_" after the name ties a picture to one model, and the counter then
                // proves that at least three such pictures exist. Without the count, a theme with
                // no samples would pass, because the loop body would never run.
                if (Contains(p, "/samples/" + name + "_sample_")) {
                    auto texture = bundle->LoadTexture(p);
                    ASSERT_TRUE(texture);
                    EXPECT_EQ(texture->Width(), 512);
                    EXPECT_EQ(texture->Height(), 362);
                    ++samples;
                }
            }
            EXPECT_GE(samples, 3);
            // Page files use an underscore where the model name has a space: "sea turtle" is
            // looked up as sea_turtle_page.png.
            std::string stem = name == "sea turtle" ? "sea_turtle" : name;
            auto page = ImageCodec::LoadFile(Themes() / theme / "pages" / (stem + "_page.png"));
            ASSERT_TRUE(page);
            // The cast avoids integer division, which would cut the ratio down to 1. The expected
            // value is about 1.414, the same shape as the 512 by 362 samples above.
            EXPECT_NEAR(static_cast<double>(page->Width()) / page->Height(), 297.0 / 210.0, 0.01);
            EXPECT_TRUE(std::filesystem::exists(Themes() / theme / "pages" / (stem + "_page_coloured.jpg")));
        }
        for (const char* picture : {"backgroundmenu", "backgroundscan", "playbutton", "sendbutton"})
            EXPECT_TRUE(bundle->LoadSprite(picture)) << picture;
        auto music = bundle->LoadAudioClip("backgroundmusic");
        ASSERT_TRUE(music);
        EXPECT_EQ(music->Format(), AudioFormat::Ogg);

        auto database = LoadTargetDatabase(Themes() / theme / "1" / "database.xml");
        ASSERT_TRUE(database.database) << database.error;
        std::vector<std::string> targets;
        for (const auto& target : database.database->targets)
            targets.push_back(target.name);
        // Targets carry the model names unchanged, including the space in "sea turtle", and in the
        // same order.
        EXPECT_EQ(targets, names);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

void SampleThemeTest::CheckTheDevserverServesThem()
{
    test::DevServer server(test::DevServer::Options {Themes()});
    // The admin script asks the server for its state over HTTP, and its printed output is searched
    // for the theme names.
    test::NodeProcess admin((test::DevServer::SourceDir() / "bin/admin.js").string(),
        {"--url", server.BaseUrl(), "--data", server.DataDir().string(), "state"});
    // The server lists a theme only when its theme.json reads and every package file is there.
    EXPECT_TRUE(Contains(admin.WaitForLine("\"name\": \"animals\""), "animals"));
    EXPECT_TRUE(Contains(admin.WaitForLine("\"name\": \"garden\""), "garden"));
}

void SampleThemeTest::CheckASecondRunWritesTheSameBytes()
{
    test::TempDir again;
    Generate(again.Path());
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Themes())) {
        if (!entry.is_regular_file())
            continue;
        // The path relative to the first folder is what lets the same file be found under the
        // second one, for instance animals/1/database.xml in both.
        auto relative = std::filesystem::relative(entry.path(), Themes());
        files.insert(relative.string());
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(again.Path() / relative)) << relative;
    }
    // Guards against a comparison that passes because the generator wrote few files or none.
    EXPECT_GE(files.size(), 20u);
}

} // namespace
} // namespace pagelift

namespace pagelift {
namespace {

// Share of pixels that differ from `other`, or from the top-left pixel (the
// background) when `other` is empty.
double Differing(const Bitmap& image, const Bitmap* other = nullptr)
{
    // The corner pixel counts as background, so a model that covers the corner would turn the
    // measure around. When a second image is given, it must be at least as large as the first,
    // because it is read at the same coordinates.
    Rgba8 background = image.At(0, 0);
    int count = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            count += image.At(x, y) != (other ? other->At(x, y) : background);
    return static_cast<double>(count) / (image.Width() * image.Height());
}

// The unnamed namespaces in this file are one and the same, so this defines the member declared in
// the class above. The drawing program runs with SDL's offscreen driver, so no display is needed,
// and leaves one PNG for each model plus a shot of the dog in motion.
void SampleThemeTest::CheckModelsDrawWithTheirSamples()
{
    test::TempDir shots;
    std::string command = std::string("SDL_VIDEODRIVER=offscreen '") + PAGELIFT_THEMESHOTS + "' '" + Themes().string() + "' '" + shots.Path().string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"dog", "cat", "sea_turtle", "rabbit", "duck"}) {
        auto image = ImageCodec::LoadFile(shots.Path() / (std::string(name) + ".png"));
        ASSERT_TRUE(image) << name;
        // On a 100 by 100 picture, more than 400 pixels would have to differ from the corner.
        EXPECT_GT(Differing(*image), 0.04) << name << " covers part of the frame";
    }
    auto still = ImageCodec::LoadFile(shots.Path() / "dog.png");
    auto moving = ImageCodec::LoadFile(shots.Path() / "dog_move.png");
    // Both pictures must have loaded before they are dereferenced in the comparison.
    ASSERT_TRUE(still && moving);
    // Comparing the two dog pictures with each other, not with the background, shows that the pose
    // changed and not just that something was drawn.
    EXPECT_GT(Differing(*moving, &*still), 0.01) << "the move clip bends the skin";
}

} // namespace
} // namespace pagelift
