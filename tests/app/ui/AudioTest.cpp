/*
 * Covers the path of a volume change and of a clip: a slider or a direct notice goes through
 * Subject to the music and speaker players, which set their audio sources. ConfigScript holds the
 * volumes during a run, and the settings store gets them when the volume panel closes. The fixture
 * puts a null device on the test clock, so playing time passes with the driver's steps and no
 * sound is made. A last group covers the manager that plays sources by object name.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "tests/engine/audio/Tones.h"
#include "tests/support/LogCapture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/encode/AudioEncoder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "src/plugin/SoundManager.h"
#include "src/scenes/VolumePanelLayout.h"
#include "src/ui/AudioSpeaker.h"
#include "src/ui/BackgroundMusic.h"
#include "src/ui/Subject.h"
#include "src/ui/VolumeConfigPanel.h"

#include <limits>
#include <stdexcept>

namespace pagelift::test {
namespace {

// Encodes a generated tone to WAV in memory and loads it back, so the tests need no sound file.
AudioClipPtr Clip(const char* name, double seconds = 2.0)
{
    const auto samples = Tone(seconds, 440.0);
    return AudioClip::Load(AudioEncoder::EncodeWav(samples, 1, 22050), name);
}

// Both players on the null audio device, wired as the scenes wire them:
// each built inactive with its source, then switched on.
class AudioTest : public AppUiTest {
protected:
    AudioTest()
    {
        auto owned = std::make_unique<NullAudioDevice>(clock);
        AudioDevice::Install(std::move(owned));
    }

    // Builds a player of either kind; the member pointer says which field takes the source. The
    // object stays inactive until that field is set, because a player applies its volume to the
    // source as it is enabled.
    template <typename Player>
    Player* MakePlayer(const char* name, Ref<AudioSource> Player::*source)
    {
        GameObject* object = GameObject::Create(name);
        object->SetActive(false);
        auto* audio = object->AddComponent<AudioSource>();
        auto* player = object->AddComponent<Player>();
        player->*source = audio;
        object->SetActive(true);
        return player;
    }

    // Each call builds a new player that attaches itself as another observer, so a test calls this
    // once and keeps the pointer.
    BackgroundMusic* Music() { return MakePlayer<BackgroundMusic>("Music", &BackgroundMusic::asBackgroundMusic); }
    AudioSpeaker* Speaker() { return MakePlayer<AudioSpeaker>("Speaker", &AudioSpeaker::asAudioSpeaker); }
};

// Counts notices of any kind, whatever value they carry.
struct Counter : IObserver {
    int heard = 0;
    void Notify(INotifier*, SubjectType, const std::any&) override { ++heard; }
};

TEST_F(AudioTest, AnObserverAttachedTwiceHearsTwiceAndOneDetachRemovesOne)
{
    Counter counter;
    const std::vector<SubjectType> music { SubjectType::BackgroundMusicVolumeChanged };
    Subject::Attach(&counter, music);
    Subject::Attach(&counter, music);
    // Two entries for one observer, so one notice counts twice. After a single Detach one entry is
    // left, and the next notice brings the count from 2 to 3.
    Subject::Notify(nullptr, SubjectType::BackgroundMusicVolumeChanged, 0.5f);
    EXPECT_EQ(counter.heard, 2);
    Subject::Detach(&counter, music);
    Subject::Notify(nullptr, SubjectType::BackgroundMusicVolumeChanged, 0.5f);
    EXPECT_EQ(counter.heard, 3);
    Subject::Notify(nullptr, SubjectType::SpeakerAudioVolumeChanged, 0.5f);
    EXPECT_EQ(counter.heard, 3) << "a kind nobody attached to reaches nobody";
}

TEST_F(AudioTest, AFailingObserverEndsTheNoticeAndTheSenderSeesIt)
{
    struct Failing : IObserver {
        void Notify(INotifier*, SubjectType, const std::any&) override { throw std::runtime_error("broken"); }
    } failing;
    Counter after;
    // Attached first, and so told first: its exception must leave Notify before the second
    // observer is reached, which the count of 0 shows.
    Subject::Attach(&failing, { SubjectType::SpeakerAudioVolumeChanged });
    Subject::Attach(&after, { SubjectType::SpeakerAudioVolumeChanged });
    EXPECT_THROW(Subject::Notify(nullptr, SubjectType::SpeakerAudioVolumeChanged, 0.5f), std::runtime_error);
    EXPECT_EQ(after.heard, 0);
}

TEST_F(AudioTest, EachPlayerFollowsOnlyItsOwnChannel)
{
    BackgroundMusic* music = Music();
    AudioSpeaker* speaker = Speaker();
    Subject::Notify(nullptr, SubjectType::SpeakerAudioVolumeChanged, 0.25f);
    EXPECT_FLOAT_EQ(speaker->asAudioSpeaker->Volume(), 0.25f);
    EXPECT_FLOAT_EQ(music->asBackgroundMusic->Volume(), 1.0f);
    // The value may also come as text: "0.75" is parsed to the same effect as a float.
    Subject::Notify(nullptr, SubjectType::BackgroundMusicVolumeChanged, std::string("0.75"));
    EXPECT_FLOAT_EQ(music->asBackgroundMusic->Volume(), 0.75f);
    EXPECT_FLOAT_EQ(speaker->asAudioSpeaker->Volume(), 0.25f);
}

TEST_F(AudioTest, ANoticeThatIsNoNumberIsLoggedAndKeepsTheVolume)
{
    BackgroundMusic* music = Music();
    AudioSpeaker* speaker = Speaker();
    // A value other than the starting 1.0, so a player that fell back to its default on bad data
    // would be noticed.
    Subject::Notify(nullptr, SubjectType::BackgroundMusicVolumeChanged, 0.5f);
    Subject::Notify(nullptr, SubjectType::SpeakerAudioVolumeChanged, 0.5f);
    // A word, a number with something after it, a float that is not a number, and an empty value.
    // The second rules out a parser that stops at the first odd character and accepts the 0.5
    // before it.
    const std::vector<std::any> bad { std::string("loud"), std::string("0.5x"), std::numeric_limits<float>::quiet_NaN(),
        std::any() };
    for (const std::any& data : bad) {
        // A fresh capture for each value, so the count of two errors means one from each player
        // for this value alone.
        LogCapture log;
        Subject::Notify(nullptr, SubjectType::BackgroundMusicVolumeChanged, data);
        Subject::Notify(nullptr, SubjectType::SpeakerAudioVolumeChanged, data);
        EXPECT_TRUE(log.Contains("[BackgroundMusic] Cannot parse volume"));
        EXPECT_TRUE(log.Contains("[AudioSpeaker] Cannot parse volume"));
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
    }
    EXPECT_FLOAT_EQ(music->asBackgroundMusic->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(speaker->asAudioSpeaker->Volume(), 0.5f);
}

TEST_F(AudioTest, APlayerEnabledAgainTakesTheHeldVolumeNotTheLastNotice)
{
    BackgroundMusic* music = Music();
    music->GetGameObject().SetActive(false);
    // The held volume and the notice differ on purpose: 0.3 after enabling can come only from
    // ConfigScript, while 0.9 would mean the missed notice had got through.
    ConfigScript::SetBackgroundMusicVolume(0.3f);
    Subject::Notify(nullptr, SubjectType::BackgroundMusicVolumeChanged, 0.9f);
    EXPECT_EQ(Subject::ObserverCount(SubjectType::BackgroundMusicVolumeChanged), 0u) << "a disabled player is detached";
    music->GetGameObject().SetActive(true);
    EXPECT_FLOAT_EQ(music->asBackgroundMusic->Volume(), 0.3f);
}

TEST_F(AudioTest, MusicStartsOverAndAThemeWithoutMusicFallsSilent)
{
    BackgroundMusic* music = Music();
    music->asBackgroundMusic->SetLoop(true);
    music->PlayBackgroundMusic(Clip("forest"));
    ASSERT_TRUE(music->asBackgroundMusic->IsPlaying());
    // The clip lasts two seconds, so by now it has reached its end twice and plays on because of
    // the loop.
    driver.Seconds(5.0);
    EXPECT_TRUE(music->asBackgroundMusic->IsPlaying()) << "the source loops";
    music->PlayBackgroundMusic(nullptr);
    EXPECT_FALSE(music->asBackgroundMusic->IsPlaying());
    // Started again after the silence, so that the stop below has something to stop.
    music->PlayBackgroundMusic(Clip("sea"));
    music->StopBackgroundMusic();
    EXPECT_FALSE(music->asBackgroundMusic->IsPlaying());
}

TEST_F(AudioTest, StoppingTheSpeakerWithEmptyClipLeavesItWithoutAClip)
{
    AudioSpeaker* speaker = Speaker();
    speaker->PlayAudio(Clip("cat"));
    EXPECT_TRUE(speaker->IsPlaying());
    // False stops the sound and keeps the clip on the source; true, further down, takes the clip
    // away as well.
    speaker->StopAudio(false);
    EXPECT_FALSE(speaker->IsPlaying());
    EXPECT_NE(speaker->asAudioSpeaker->Clip(), nullptr);
    speaker->PlayAudio(Clip("dog"));
    speaker->StopAudio(true);
    EXPECT_FALSE(speaker->IsPlaying());
    EXPECT_EQ(speaker->asAudioSpeaker->Clip(), nullptr);
}

TEST_F(AudioTest, PercentRoundsHalvesToEven)
{
    // The exact halves show the rule: 0.125 is 12.5 percent and goes down to the even 12, while
    // 0.375 is 37.5 and goes up to the even 38. Rounding halves up would give 13 for the first.
    const std::vector<std::pair<float, const char*>> cases {
        { 0.125f, "12" }, { 0.375f, "38" }, { 1.0f, "100" }, { 0.0f, "0" }, { 0.005f, "0" }, { 0.666f, "67" },
    };
    for (const auto& [volume, shown] : cases)
        EXPECT_EQ(VolumeConfigPanel::Percent(volume), shown) << volume;
}

// The panel as the menu holds it, on a canvas of its own.
class VolumePanelTest : public AudioTest {
protected:
    // Called by the test and not by a constructor, so that a test can first fill the store or
    // create the players.
    void Build()
    {
        GameObject* canvas = &UiFactory::CreateCanvas("Menu")->GetGameObject();
        UiFactory::CreateEventSystem();
        panel = VolumePanelLayout::Build(canvas);
        driver.Frames(1);
    }

    void Show()
    {
        panel->GetGameObject().SetActive(true);
        driver.Frames(1);
    }

    // Both rows name their slider "Slider", so the row has to be found first. The row must exist,
    // since the lookups are chained without a check.
    Slider* SliderOf(const char* row) const
    {
        return panel->GetGameObject().FindDescendant(row)->FindChild("Slider")->GetComponent<Slider>();
    }

    VolumeConfigPanel* panel = nullptr;
};

TEST_F(VolumePanelTest, ShowsTheHeldVolumesWhenOpened)
{
    // Written before the panel is built, straight into the store, as an earlier run would have
    // left them. Both values are exact in a float, so the halves in the captions are real ones.
    SettingsStore::Shared().SetFloat("BackgroundMusicVolume", 0.125f);
    SettingsStore::Shared().SetFloat("AudioSpeakerVolume", 0.375f);
    Build();
    Show();
    EXPECT_FLOAT_EQ(SliderOf("Music")->Value(), 0.125f);
    EXPECT_EQ(TextOf(panel->txtBackgroundMusicVolume), "12");
    EXPECT_EQ(TextOf(panel->txtSpeakerAudioVolume), "38");
}

TEST_F(VolumePanelTest, ASlideTakesEffectAtOnceAndReachesTheStoreOnlyOnClose)
{
    BackgroundMusic* music = Music();
    AudioSpeaker* speaker = Speaker();
    Build();
    Show();
    // Press the left end of the music slider: the volume goes near zero.
    Slider* slider = SliderOf("Music");
    // The distance is more than the 1920 pixel width of the display, so the pointer ends beyond
    // the left end from any starting point and the value is held at 0.
    ASSERT_TRUE(driver.Drag("Slider", {-2000.0f, 0.0f}, 4));
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    EXPECT_FLOAT_EQ(ConfigScript::BackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(music->asBackgroundMusic->Volume(), 0.0f);
    EXPECT_EQ(TextOf(panel->txtBackgroundMusicVolume), "0");
    // The other channel must not move with the music slider.
    EXPECT_FLOAT_EQ(speaker->asAudioSpeaker->Volume(), 1.0f);
    EXPECT_FALSE(SettingsStore::Shared().HasKey("BackgroundMusicVolume")) << "nothing stored before the panel closes";

    // Set on the slider itself without the pointer, yet it must reach the speaker and the caption
    // just the same. 62.5 percent rounds to the even 62.
    SliderOf("Voice")->SetValue(0.625f);
    EXPECT_FLOAT_EQ(speaker->asAudioSpeaker->Volume(), 0.625f);
    EXPECT_EQ(TextOf(panel->txtSpeakerAudioVolume), "62");

    ASSERT_TRUE(driver.Click("ButtonCloseVolume"));
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf());
    // The fallback of -1 is no possible volume, so a missing key fails here and cannot pass for
    // the stored 0.
    EXPECT_FLOAT_EQ(SettingsStore::Shared().GetFloat("BackgroundMusicVolume", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(SettingsStore::Shared().GetFloat("AudioSpeakerVolume", -1.0f), 0.625f);
}

TEST_F(VolumePanelTest, AVolumeLeftUnclosedLastsOnlyUntilTheAppEnds)
{
    Build();
    Show();
    // Moved, but the panel is never closed, so the new value lives in ConfigScript and not in the
    // store.
    SliderOf("Music")->SetValue(0.5f);
    EXPECT_FLOAT_EQ(ConfigScript::BackgroundMusicVolume(), 0.5f);
    // A new run reads the store again.
    ConfigScript::Reset();
    // The store has no entry, so the default of 1.0 comes back and not the 0.5 of the run before.
    EXPECT_FLOAT_EQ(ConfigScript::BackgroundMusicVolume(), 1.0f);
}

class SoundManagerTest : public AudioTest {
protected:
    // Global is static and outlives the test. It is cleared so that it does not point at a
    // destroyed manager when the next test begins.
    ~SoundManagerTest() override { tools::SoundManager::Global = nullptr; }
};

TEST_F(SoundManagerTest, PlaysByNameTheFirstActiveSourceAndIgnoresTheRest)
{
    GameObject* root = GameObject::Create("Sounds");
    auto* manager = root->AddComponent<tools::SoundManager>();
    auto* first = GameObject::Create("pop", root)->AddComponent<AudioSource>();
    // Same name as the first; the manager must pick the first one, so this source stays silent
    // throughout.
    auto* second = GameObject::Create("pop", root)->AddComponent<AudioSource>();
    GameObject* hidden = GameObject::Create("hidden", root);
    hidden->AddComponent<AudioSource>();
    // Switched off before the first frame, so the manager leaves it out of its sounds.
    hidden->SetActive(false);
    for (AudioSource* source : { first, second })
        source->SetClip(Clip("pop"));
    // A second manager, created while the first is in place, must not take over Global.
    auto* later = GameObject::Create("Later")->AddComponent<tools::SoundManager>();
    driver.Frames(1);

    EXPECT_EQ(tools::SoundManager::Global, manager);
    EXPECT_NE(later, manager);
    EXPECT_EQ(manager->sounds.count("hidden"), 0u);
    // The filter is asked about the source that was found, and false keeps it from starting.
    manager->Play("pop", true, [](AudioSource&) { return false; });
    EXPECT_FALSE(first->IsPlaying()) << "the filter refused";
    manager->Play("pop", true);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(first->Loop());
    EXPECT_FALSE(second->IsPlaying());
    // A name the manager does not know is passed over: no exception, and the sound already playing
    // is left for Stop to end.
    manager->Play("missing", false);
    manager->Stop("pop");
    EXPECT_FALSE(first->IsPlaying());
}

} // namespace
} // namespace pagelift::test
