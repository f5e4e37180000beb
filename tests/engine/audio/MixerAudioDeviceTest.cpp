/*
 * Runs the mixer device on SDL's disk and dummy drivers, so no sound hardware is needed. One test
 * plays a WAV and an Ogg clip in turn and inspects the samples written to a file; the other checks
 * that a looping voice outlasts its clip and ends on Stop. SDL picks its driver from the
 * environment when audio is opened, so the variables are set before Open.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/encode/AudioEncoder.h"
#include "engine/core/Clock.h"

#include "tests/support/TempDir.h"
#include "tests/engine/audio/Tones.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace pagelift {
namespace {

// Polls every 10 ms and returns on a timeout too, so callers check IsPlaying afterwards.
void WaitUntilSilent(AudioDevice& device, AudioDevice::VoiceId voice, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (device.IsPlaying(voice) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The disk driver writes the mixed output to a file, so the test hears what played.
TEST(MixerAudioDeviceTest, DiskDriverCapturesTheMixedClip)
{
    test::TempDir dir;
    auto capture = dir.Path() / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    RealClock clock;
    {
        // The inner scope releases the device before the capture is read back.
        auto device = MixerAudioDevice::Open(clock);
        ASSERT_TRUE(device);
        auto wav = AudioClip::Load(AudioEncoder::EncodeWav(test::Tone(0.3, 440, 44100, 2), 2, 44100), "wav");
        auto ogg = AudioClip::Load(AudioEncoder::EncodeOgg(test::Tone(0.3, 660, 44100, 2), 2, 44100), "ogg");
        ASSERT_TRUE(wav && ogg);
        for (const auto& clip : {wav, ogg}) {
            auto voice = device->Play(clip, false, 1.0f);
            ASSERT_NE(voice, 0u) << clip->Name();
            EXPECT_TRUE(device->IsPlaying(voice));
            EXPECT_EQ(device->Voices().at(0).clip, clip->Name());
            WaitUntilSilent(*device, voice, 10.0);
            EXPECT_FALSE(device->IsPlaying(voice)) << clip->Name();
        }
    }
    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Half a second of 16-bit stereo at 44100 Hz is 88200 bytes; the two clips together last 0.6
    // s.
    ASSERT_GT(bytes.size(), 44100u * 4 / 2);
    int loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The unsigned casts keep a negative low byte from sign-extending over the high one.
        auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        // The tones peak at 12000, so about three quarters of their samples pass 4000, while
        // silence adds nothing.
        loud += std::abs(sample) > 4000;
    }
    EXPECT_GT(loud, 10000) << "the tones reached the output";
}

TEST(MixerAudioDeviceTest, LoopsUntilStoppedOnTheDummyDriver)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RealClock clock;
    auto device = MixerAudioDevice::Open(clock);
    ASSERT_TRUE(device);
    auto clip = AudioClip::Load(AudioEncoder::EncodeWav(test::Tone(0.05, 440), 1, 22050), "blip");
    auto voice = device->Play(clip, true, 0.5f);
    ASSERT_NE(voice, 0u);
    // Four times the clip's 50 ms, so only a looping voice is still playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(device->IsPlaying(voice));
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
}

} // namespace
} // namespace pagelift
