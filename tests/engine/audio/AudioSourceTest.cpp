/*
 * Drives an audio source against a null device on a manual clock, so playback is tested without
 * sound or waiting. The fixture installs the device, keeps a raw pointer to it and adds the source
 * to a new object. Tests then act on the source, advance the clock and read back which voices the
 * device reports.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/encode/AudioEncoder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include "tests/engine/audio/Tones.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest()
    {
        auto device = std::make_unique<NullAudioDevice>(clock);
        // Taken before the move, which leaves `device` empty.
        device_ = device.get();
        AudioDevice::Install(std::move(device));
        source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    }
    // This body runs before the members are destroyed, so the device is uninstalled while the
    // clock it was given still exists.
    ~AudioSourceTest() override { AudioDevice::Install(nullptr); }

    static AudioClipPtr Clip(const char* name, double seconds)
    {
        return AudioClip::Load(AudioEncoder::EncodeWav(test::Tone(seconds, 440), 1, 22050), name);
    }
    std::vector<std::string> Playing() const
    {
        std::vector<std::string> names;
        for (const auto& voice : device_->Voices())
            names.push_back(voice.clip);
        return names;
    }

    ManualClock clock;
    Engine engine {clock};
    AudioSource* source = nullptr;
    NullAudioDevice* device_ = nullptr;
};

TEST_F(AudioSourceTest, PlaysFromTheStartForTheClipsLength)
{
    source->SetClip(Clip("us", 2.0));
    clock.Advance(10.0);
    source->Play();
    ASSERT_EQ(device_->Voices().size(), 1u);
    EXPECT_EQ(device_->Voices()[0].clip, "us");
    EXPECT_DOUBLE_EQ(device_->Voices()[0].startedAt, 10.0);
    clock.Advance(1.5);
    EXPECT_TRUE(source->IsPlaying());

    // Playing again restarts it: one voice, started now.
    source->Play();
    ASSERT_EQ(device_->Voices().size(), 1u);
    EXPECT_DOUBLE_EQ(device_->Voices()[0].startedAt, 11.5);
    // The restart at 11.5 moves the end of the 2 s clip to 13.5: at 13.4 it is still playing and
    // at 13.6 it is not.
    clock.Advance(1.9);
    EXPECT_TRUE(source->IsPlaying());
    clock.Advance(0.2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioSourceTest, StopClipChangesAndLooping)
{
    auto vn = Clip("vn", 1.0);
    source->SetClip(vn);
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), vn); // stopping keeps the clip

    source->Play();
    source->SetClip(Clip("us", 1.0));
    EXPECT_FALSE(source->IsPlaying()) << "a new clip stops the old one";
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());

    source->SetClip(vn);
    source->SetLoop(true);
    source->Play();
    // Sixty times the clip's length, so a voice still there must be looping.
    clock.Advance(60.0);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(Playing(), std::vector<std::string> {"vn"});
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReachesThePlayingVoice)
{
    source->SetClip(Clip("music", 5.0));
    source->SetVolume(1.7f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    source->Play();
    source->SetVolume(0.25f);
    // The voice was started at 1.0, so 0.25 here shows the change reaching it without another
    // Play.
    EXPECT_FLOAT_EQ(device_->Voices()[0].volume, 0.25f);
    source->SetVolume(-3.0f);
    EXPECT_FLOAT_EQ(device_->Voices()[0].volume, 0.0f);
}

TEST_F(AudioSourceTest, InactiveOrDestroyedSourcesFallSilent)
{
    source->SetClip(Clip("music", 5.0));
    source->Play();
    source->GetGameObject().SetActive(false);
    EXPECT_TRUE(Playing().empty());
    source->Play();
    EXPECT_TRUE(Playing().empty()) << "an inactive source does not play";

    source->GetGameObject().SetActive(true);
    source->Play();
    EXPECT_EQ(Playing().size(), 1u);
    GameObject::Destroy(&source->GetGameObject());
    // Destroy is carried out at the end of a frame, so one has to run before the voices are
    // checked.
    engine.RunFrame();
    EXPECT_TRUE(Playing().empty());
}

} // namespace
} // namespace pagelift
