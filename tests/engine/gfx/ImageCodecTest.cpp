/*
 * Encodes generated bitmaps as PNG and JPEG, decodes them again and compares: PNG byte for byte,
 * JPEG within a tolerance. Most damaged inputs are made by cutting or patching the same encoders'
 * output, and each must give an empty result and one logged error.
 */
#include "engine/gfx/ImageCodec.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pagelift {
namespace {

// Red grows with x, green with y, and alpha falls with x, so swapped axes or a lost alpha show up
// in a comparison. Widths must stay at 256 or less, or 255 - x would wrap.
Bitmap Gradient(int width, int height)
{
    Bitmap image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.Set(x, y, {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), 90, std::uint8_t(255 - x)});
    }
    return image;
}

TEST(ImageCodec, PngKeepsEveryPixelAndItsAlpha)
{
    const Bitmap original = Gradient(37, 19);
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(original);
    ASSERT_FALSE(png.empty());
    std::optional<Bitmap> decoded = ImageCodec::Decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 37);
    EXPECT_EQ(decoded->Height(), 19);
    EXPECT_EQ(decoded->Bytes(), original.Bytes());
}

TEST(ImageCodec, JpegIsBaselineFullResolutionColourAndCloseToTheOriginal)
{
    Bitmap original = Gradient(64, 48);
    std::vector<std::uint8_t> jpeg = ImageCodec::EncodeJpeg(original, 95);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    // The baseline frame header (SOF0) lists three components, each sampled 1x1.
    std::size_t sof = 0;
    // The search starts past the two-byte start marker, so 0 is free to mean not found.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u) << "no baseline frame header";
    // Offset 9 follows the marker (2), length (2), sample precision (1), height (2) and width (2).
    // Each component then takes three bytes, id, sampling and table, which puts the first sampling
    // byte at 9 + 1 + 1 = 11.
    ASSERT_EQ(jpeg[sof + 9], 3);
    for (int component = 0; component < 3; ++component)
        EXPECT_EQ(jpeg[sof + 11 + component * 3], 0x11) << "component " << component;

    std::optional<Bitmap> decoded = ImageCodec::Decode(jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->Width(), 64);
    for (int y = 0; y < 48; y += 7) {
        for (int x = 0; x < 64; x += 9) {
            // JPEG is lossy, hence the tolerance of 12, and it stores no alpha: the gradient's 255
            // - x comes back as 255.
            EXPECT_NEAR(decoded->At(x, y).r, original.At(x, y).r, 12);
            EXPECT_NEAR(decoded->At(x, y).g, original.At(x, y).g, 12);
            EXPECT_EQ(decoded->At(x, y).a, 255);
        }
    }
}

TEST(ImageCodec, UndecodableFilesGiveALogLineAndNoImage)
{
    std::vector<std::uint8_t> png = ImageCodec::EncodePng(Gradient(16, 16));
    std::vector<std::uint8_t> jpeg = ImageCodec::EncodeJpeg(Gradient(16, 16), 75);
    std::vector<std::uint8_t> hugePng = png;
    // Width field of the header chunk: 0x7FFFFFFF pixels wide.
    hugePng[16] = 0x7F;
    // The field starts at 16, after the 8-byte signature and the chunk's 4-byte length and 4-byte
    // type, high byte first.
    hugePng[17] = hugePng[18] = hugePng[19] = 0xFF;

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", {png.begin(), png.begin() + 8}},
        {"truncated png", {png.begin(), png.begin() + long(png.size() / 2)}},
        {"png too large", hugePng},
        {"jpeg start marker only", {0xFF, 0xD8}},
        {"truncated jpeg", {jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)}},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(ImageCodec::Decode(c.bytes)) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name;
    }
}

TEST(ImageCodec, SavedPngLoadsBack)
{
    test::TempDir dir;
    const Bitmap original = Gradient(8, 5);
    ASSERT_TRUE(ImageCodec::SavePng(original, dir.Path() / "frame.png"));
    // No partly written file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "frame.png.part"));
    std::optional<Bitmap> loaded = ImageCodec::LoadFile(dir.Path() / "frame.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Bytes(), original.Bytes());

    test::LogCapture log;
    EXPECT_FALSE(ImageCodec::LoadFile(dir.Path() / "missing.png"));
    EXPECT_TRUE(log.Contains("missing.png"));
}

} // namespace
} // namespace pagelift
