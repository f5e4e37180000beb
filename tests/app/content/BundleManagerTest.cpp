/*
 * Checks the static lookup and loading functions of BundleManager on their own, without Preload or
 * a download. The first test passes plain lists of paths to the name search. The second writes
 * tiny archives to a temporary folder, opens them as asset bundles and reads the music and the
 * sample pictures from them.
 */
#include "src/content/BundleManager.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/io/AssetArchiveWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

TEST(BundleManagerTest, AModelsAssetsAreFoundByExactNameBeforeAnyPathHoldingIt)
{
    struct Case {
        const char* label;
        std::vector<std::string> paths;
        const char* suffix;
        const char* exactEnd;
        std::vector<std::string> found;
    };
    // In the first row the exact name is "dog_animator." at the start of the file name.
    // "hotdog_animator.json" merely contains it, so it loses although it is listed first; in the
    // second row, with no exact match, it is taken after all. The sounds end in "_" because a
    // language follows, and both exact matches come back in list order.
    const std::vector<Case> cases = {
        { "hotdog listed first", { "a/hotdog_animator.json", "a/dog_animator.json" }, "_animator", ".", { "a/dog_animator.json" } },
        { "only a path holding it", { "a/hotdog_animator.json" }, "_animator", ".", { "a/hotdog_animator.json" } },
        { "sounds by file name", { "s/hotdog_sound_woof.wav", "s/dog_sound_vn.wav", "s/dog_sound_us.wav" }, "_sound", "_",
            { "s/dog_sound_vn.wav", "s/dog_sound_us.wav" } },
        { "none at all", { "a/cat_animator.json" }, "_animator", ".", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BundleManager::PathsOfModel(c.paths, "dog", c.suffix, c.exactEnd), c.found) << c.label;
}

TEST(BundleManagerTest, SamplesLoadWithoutMusicAndCaptionsTakeSpaces)
{
    ManualClock clock;
    Engine engine { clock };
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(Bitmap(2, 2, Rgba8 { 9, 9, 9, 255 }));
    AssetArchiveWriter writer;
    writer.Add("assets/t/samples/dog_sample_blue_sky.png", png);
    writer.Add("assets/t/samples/dog_sample_red.png", png);
    writer.Add("assets/t/samples/owl_sample_grey.png", png);
    test::TempDir dir;
    ASSERT_TRUE(writer.Write(dir.Path() / "a.thmarc"));
    auto bundle = AssetBundle::Open(dir.Path() / "a.thmarc");
    ASSERT_TRUE(bundle);
    ModelTable models;
    // Samples are matched by the table's keys, so a null model is enough here. The owl is not in
    // the table and its picture must be left out.
    models.Set("dog", nullptr);

    test::LogCapture log;
    EXPECT_FALSE(BundleManager::LoadThemeSound(*bundle));
    EXPECT_TRUE(log.Contains("[BundleManager] LoadThemeSound: Background music not found."));
    auto samples = BundleManager::LoadModelSampleTextures(*bundle, models);
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->Keys(), (std::vector<std::string> { "dog" }));
    ASSERT_EQ(samples->Find("dog")->size(), 2u);
    // The caption is what follows "dog_sample_" without the extension: "blue_sky" becomes "blue
    // sky". Ids follow the order of the pictures, so the red one gets 1.
    EXPECT_EQ((*samples->Find("dog"))[0].SampleHeader, "blue sky");
    EXPECT_EQ((*samples->Find("dog"))[1].SampleId, 1);

    AssetArchiveWriter empty;
    // This archive opens well but has no sample picture. The result is then null and not an empty
    // table, so callers must test it before use.
    empty.Add("assets/t/ui/playbutton.png", png);
    ASSERT_TRUE(empty.Write(dir.Path() / "b.thmarc"));
    EXPECT_FALSE(BundleManager::LoadModelSampleTextures(*AssetBundle::Open(dir.Path() / "b.thmarc"), models));
    EXPECT_TRUE(log.Contains("[BundleManager] LoadModelSampleTextures: Sample textures not found."));
}

} // namespace
} // namespace pagelift
