/*
 * Checks clip loading against files built in memory, so no audio assets are needed. Tones are
 * encoded to WAV or Ogg and loaded back, and the header values must match what went in. Damaged
 * copies of those same encodings must give a false result and a log line naming the clip. A last
 * test requires equal bytes from two encodings of equal samples.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/encode/AudioEncoder.h"

#include "tests/support/LogCapture.h"
#include "tests/engine/audio/Tones.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

using test::Tone;

TEST(AudioClipTest, ReadsWavAndOggHeaders)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        AudioFormat format;
        int channels;
        int rate;
        double length;
    } cases[] = {
        {"mono wav", AudioEncoder::EncodeWav(Tone(0.5, 440), 1, 22050), AudioFormat::Wav, 1, 22050, 0.5},
        {"stereo wav", AudioEncoder::EncodeWav(Tone(0.25, 440, 44100, 2), 2, 44100), AudioFormat::Wav, 2, 44100, 0.25},
        {"stereo ogg", AudioEncoder::EncodeOgg(Tone(1.5, 330, 44100, 2), 2, 44100), AudioFormat::Ogg, 2, 44100, 1.5},
    };
    for (auto& c : cases) {
        auto clip = AudioClip::Load(c.bytes, c.name);
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->Format(), c.format) << c.name;
        EXPECT_EQ(clip->Channels(), c.channels) << c.name;
        EXPECT_EQ(clip->SampleRate(), c.rate) << c.name;
        EXPECT_NEAR(clip->Length(), c.length, 1e-3) << c.name;
        EXPECT_EQ(clip->Bytes().size(), c.bytes.size()) << c.name;
    }
}

TEST(AudioClipTest, BadHeadersAreRefusedWithALogLine)
{
    auto wav = AudioEncoder::EncodeWav(Tone(0.1, 440), 1, 22050);
    auto ogg = AudioEncoder::EncodeOgg(Tone(0.5, 440), 1, 22050);
    auto noChannels = wav;
    noChannels[22] = 0; // fmt channel count
    auto hugeRate = wav;
    // Fields are little-endian, so byte 27 is the top one of the rate: 22050 (0x5622) becomes
    // 0x7f005622, about 2.1 billion.
    hugeRate[27] = 0x7f; // fmt sample rate, top byte
    auto badFormatTag = wav;
    badFormatTag[20] = 0x55;
    // These bytes read as 0xfa149b13, while the 0.1 s tone holds 2205 samples, or 4410 bytes.
    auto hugeData = wav;
    hugeData[40] = 0x13, hugeData[41] = 0x9b, hugeData[42] = 0x14, hugeData[43] = 0xfa; // "data" claims about 4 GB
    auto oggDamagedHeader = ogg;
    // The flips start past the OggS magic, so the refusal has to come from what follows it.
    for (std::size_t i = 30; i < 60; ++i)
        oggDamagedHeader[i] ^= 0xff;

    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"riff only", {wav.begin(), wav.begin() + 12}},
        {"wav cut in fmt", {wav.begin(), wav.begin() + 30}},
        {"no channels", noChannels},
        {"huge rate", hugeRate},
        {"unknown encoding", badFormatTag},
        {"data chunk longer than the file", hugeData},
        {"ogg magic only", {'O', 'g', 'g', 'S', 0, 2, 0, 0}},
        {"ogg cut in headers", {ogg.begin(), ogg.begin() + 40}},
        {"ogg damaged header", oggDamagedHeader},
    };
    for (auto& c : cases) {
        // A new capture for each case keeps an earlier case's line from satisfying the check.
        test::LogCapture log;
        EXPECT_FALSE(AudioClip::Load(c.bytes, "clip")) << c.label;
        EXPECT_TRUE(log.Contains("cannot load \"clip\"")) << c.label;
    }
}

TEST(AudioClipTest, EncodingIsReproducible)
{
    auto samples = Tone(0.3, 523);
    // Ogg pages carry a stream serial number, so a serial picked at random would already break
    // this.
    EXPECT_EQ(AudioEncoder::EncodeOgg(samples, 1, 22050), AudioEncoder::EncodeOgg(samples, 1, 22050));
}

} // namespace
} // namespace pagelift
