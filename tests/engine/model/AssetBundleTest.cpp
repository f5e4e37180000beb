/*
 * Packs models, pictures, sounds and animator files into a real archive in a temporary folder,
 * then loads them back through AssetBundle. One test opens the archive asynchronously, takes one
 * asset of each kind and inspects them after the bundle is released. The other feeds it damaged or
 * absent assets and expects empty results with logged errors.
 */
#include "engine/audio/encode/AudioEncoder.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Bitmap.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/io/AssetArchiveWriter.h"
#include "engine/model/AssetBundle.h"
#include "engine/model/GltfWriter.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/engine/model/TestModels.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

std::vector<std::uint8_t> Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(AssetBundleTest, LoadsEachKindOfAssetAndKeepsItAfterRelease)
{
    test::TempDir dir;
    ModelData turtle = test::SkinnedStrip();
    // Replaces the strip's picture with a real PNG, so that its texture can be decoded and
    // compared below.
    turtle.images[0].encoded = ImageCodec::EncodePng(Bitmap(2, 2, Rgba8 {10, 200, 30, 255}));
    AssetArchiveWriter writer;
    writer.Add("assets/theme/model/default/sea turtle.glb", GltfWriter::WriteGlb(turtle));
    writer.Add("assets/theme/model/default/sea turtle_animator.json", Text(R"({"states":[{"name":"idle","clip":"idle"}]})"));
    writer.Add("assets/theme/ui/playbutton.png", ImageCodec::EncodePng(Bitmap(3, 2, Rgba8 {1, 2, 3, 255})));
    // 2205 mono samples at 22050 Hz last 0.1 s, the length checked below.
    std::vector<std::int16_t> silence(2205, 0);
    writer.Add("assets/theme/sound/sea turtle_sound_vn.wav", AudioEncoder::EncodeWav(silence, 1, 22050));
    // Broken entries travel with the good ones: opening the archive and loading the others must
    // not suffer from them.
    writer.Add("assets/theme/broken.glb", Text("glTF but not really, just text here"));
    writer.Add("assets/theme/broken.png", Text("not a png"));
    ASSERT_TRUE(writer.Write(dir.Path() / "android_bundle_sea.thmarc"));

    ManualClock clock;
    Engine engine {clock};
    std::unique_ptr<AssetBundle> bundle;
    // A flag of its own, because a failed open may deliver a null bundle and the loop must still
    // end.
    bool arrived = false;
    AssetBundle::OpenAsync(dir.Path() / "android_bundle_sea.thmarc", engine.Queue(), [&](std::unique_ptr<AssetBundle> opened) {
        bundle = std::move(opened);
        arrived = true;
    });
    // The result is delivered through the engine's queue, so this thread has to drain it until the
    // callback has run.
    while (!arrived)
        engine.Queue().Drain();
    ASSERT_TRUE(bundle);
    auto model = bundle->LoadModel("assets/theme/model/default/sea turtle.glb");
    // Models are asked for by full path here, the other kinds by bare file name without folder or
    // extension.
    auto controller = bundle->LoadAnimatorController("sea turtle_animator");
    auto sprite = bundle->LoadSprite("playbutton");
    auto clip = bundle->LoadAudioClip("sea turtle_sound_vn");
    // Released before anything is inspected, so each asset must hold its own data and not lean on
    // the archive.
    bundle->Release();

    ASSERT_TRUE(model && controller && sprite && clip);
    EXPECT_EQ(model->Name(), "sea turtle");
    ASSERT_TRUE(model->MeshMaterials()[0][0]->GetMainTexture());
    // PNG is lossless, so the colour must match exactly. All four pixels are alike, so row order
    // plays no part.
    EXPECT_EQ(model->MeshMaterials()[0][0]->GetMainTexture()->Pixels().At(1, 1), (Rgba8 {10, 200, 30, 255}));
    EXPECT_EQ(controller->name, "sea turtle_animator");
    EXPECT_EQ(sprite->name, "playbutton");
    // Width and height differ, so swapping them would show.
    EXPECT_EQ(sprite->Size(), glm::vec2(3, 2));
    EXPECT_EQ(clip->Name(), "sea turtle_sound_vn");
    EXPECT_NEAR(clip->Length(), 0.1, 1e-6);
    EXPECT_EQ(model->Instantiate()->Name(), "sea turtle");
}

TEST(AssetBundleTest, BadAssetsGiveNoneAndALogLine)
{
    test::TempDir dir;
    AssetArchiveWriter writer;
    writer.Add("a/broken.glb", Text("glTF but not really, just text here"));
    writer.Add("a/broken.png", Text("not a png"));
    writer.Add("a/broken.wav", Text("RIFF....WAVEnope"));
    writer.Add("a/broken_animator.json", Text("{"));
    ASSERT_TRUE(writer.Write(dir.Path() / "b.thmarc"));
    auto bundle = AssetBundle::Open(dir.Path() / "b.thmarc");
    ASSERT_TRUE(bundle);
    // Capture starts once the bundle is open, so the count covers only the loads.
    test::LogCapture log;
    EXPECT_FALSE(bundle->LoadModel("a/broken.glb"));
    EXPECT_FALSE(bundle->LoadTexture("a/broken.png"));
    EXPECT_FALSE(bundle->LoadSprite("a/broken.png"));
    EXPECT_FALSE(bundle->LoadAudioClip("a/broken.wav"));
    EXPECT_FALSE(bundle->LoadAnimatorController("broken_animator"));
    EXPECT_FALSE(bundle->LoadModel("missing"));
    // Six loads fail above, the same picture once as a texture and once as a sprite, and each
    // should leave an error.
    EXPECT_GE(log.Count(LogLevel::Error), 6);
    // Comes after the count, so errors from this failed open cannot make up for a missing one.
    EXPECT_FALSE(AssetBundle::Open(dir.Path() / "none.thmarc"));
}

} // namespace
} // namespace pagelift
