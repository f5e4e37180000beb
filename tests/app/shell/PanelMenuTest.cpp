/*
 * Checks how the menu panel takes its pictures and music, and what its device line says. The
 * fixture installs a silent audio device, boots the persistent objects without a server, adds the
 * music player, fills the global user and device data and builds the panel last. The tests then
 * call DressMenu and look for the result in three places: the panel's own images, the loader's
 * theme pictures and the shared music source.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/encode/AudioEncoder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "src/scenes/MenuScene.h"
#include "src/scenes/PersistentLayout.h"
#include "src/shell/DisplayUserInfo.h"
#include "src/shell/PanelMenu.h"
#include "src/ui/BackgroundMusic.h"
#include "src/ui/Subject.h"
#include "tests/engine/audio/Tones.h"

namespace pagelift::test {
namespace {

SpritePtr Picture(const std::string& name)
{
    return Sprite::Create(std::make_shared<Texture>(4, 4), name);
}

// The menu panel on the app's loader, with the music player, off the server.
class PanelMenuTest : public AppUiTest {
protected:
    PanelMenuTest()
    {
        AudioDevice::Install(std::make_unique<NullAudioDevice>(clock));
        BootWithoutServer();
        PersistentLayout::BuildBackgroundMusic(*Preload::Instance);
        // Set before the panel is built and gets its first frame: the device line test expects 12,
        // pack-7 and device-3 with no further call.
        GlobalData::Instance().userInfo = std::make_shared<User>(User { 12, "Venue", 3 });
        GlobalData::Instance().SetDevicePackId("pack-7");
        GlobalData::Instance().SetDeviceId("device-3");
        panel = MenuScene::BuildPanel(&UiFactory::CreateCanvas("Menu")->GetGameObject());
        driver.Frames(1);
    }

    static AudioClipPtr Tune()
    {
        const auto samples = Tone(1.0, 330.0);
        return AudioClip::Load(AudioEncoder::EncodeWav(samples, 1, 22050), "backgroundmusic");
    }

    AudioSource& Music() const { return *Preload::Instance->bgMusic->asBackgroundMusic; }

    PanelMenu* panel = nullptr;
};

TEST_F(PanelMenuTest, EachPictureGoesWhereItsNameSaysAndLaterOnesWin)
{
    const SpritePtr first = Picture("ui/backgroundmenu_old");
    const SpritePtr play = Picture("playbutton");
    // One name that holds two slot names, so this one sprite is expected in both Sprite_Scan and
    // Sprite_SendButton.
    const SpritePtr both = Picture("backgroundscan_sendbutton");
    // Matches the same slot as the first picture; it stands later in the list, so it must be the
    // one that stays.
    const SpritePtr last = Picture("ui/backgroundmenu");
    const AudioClipPtr tune = Tune();
    panel->DressMenu({ first, play, both, Picture("unrelated"), last }, tune);
    EXPECT_EQ(panel->backgroundMenu->sprite, last);
    EXPECT_EQ(panel->playButton->sprite, play);
    EXPECT_EQ(LoadingScene::Instance->themeImage->Sprite_Scan, both);
    EXPECT_EQ(LoadingScene::Instance->themeImage->Sprite_SendButton, both);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Music().Clip(), tune);
}

TEST_F(PanelMenuTest, WithoutPicturesTheDefaultsStayAndTheMusicStillPlays)
{
    const SpritePtr backdrop = panel->backgroundMenu->sprite;
    const SpritePtr play = panel->playButton->sprite;
    panel->DressMenu({}, Tune());
    EXPECT_EQ(panel->backgroundMenu->sprite, backdrop);
    EXPECT_EQ(panel->playButton->sprite, play);
    // Unlike the two panel images, this slot has no default, so it stays empty.
    EXPECT_FALSE(LoadingScene::Instance->themeImage->Sprite_Scan);
    EXPECT_TRUE(Music().IsPlaying());
}

TEST_F(PanelMenuTest, TheDeviceLineBeforeAVersionIsChosenEndsWithV)
{
    auto* line = UiDriver::Find("UserInfo")->GetComponent<Text>();
    // Nothing follows the v because no version has been chosen yet.
    EXPECT_EQ(line->GetText(), "12-[pack-7-device-3]-v");
}

} // namespace
} // namespace pagelift::test
