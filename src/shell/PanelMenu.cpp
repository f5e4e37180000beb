/*
 * Answers the menu's buttons and dresses the menu from the loaded theme. The buttons route to
 * another scene, open the volume panel or show account and device details in a dialog.
 * LoadThemeImg hands BundleManager's pictures and music to DressMenu, which sorts the pictures by
 * parts of their names. Two kinds go to the menu's own images, and two to the ThemeImage of
 * LoadingScene, which outlives the menu.
 */
#include "src/shell/PanelMenu.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "src/content/BundleManager.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "src/ui/BackgroundMusic.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void PanelMenu::OnClickStart()
{
    SceneRouter::Load(SceneNameEnum::Name(SceneName::Main));
}

void PanelMenu::OnClickSetting()
{
    SceneRouter::Load(SceneNameEnum::Name(SceneName::SelectTheme));
}

void PanelMenu::OnClickSound()
{
    if (pnlSettingVolume && !pnlSettingVolume->ActiveSelf())
        pnlSettingVolume->SetActive(true);
}

void PanelMenu::OnClickInfo()
{
    GlobalData& data = GlobalData::Instance();
    // May be null; the user name is then left blank while the device values are still shown.
    const std::shared_ptr<User>& user = data.UserInfo();
    const std::string body = LocalizationManager::Localize("Player Information") + "\n"
        + LocalizationManager::Localize("User Name") + ": " + (user ? user->name : std::string()) + "\n"
        + LocalizationManager::Localize("Device Name") + ": " + data.DeviceName() + "\n"
        + LocalizationManager::Localize("Room Name") + ": " + data.DevicePackId();
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of("Close", ButtonColor::Close) });
}

void PanelMenu::LoadThemeImg()
{
    DressMenu(BundleManager::UISprites, BundleManager::BackgroundMusic);
}

void PanelMenu::DressMenu(const std::vector<SpritePtr>& pictures, AudioClipPtr music)
{
    // Null without a loading scene; the scan and send pictures are then skipped, while the menu's
    // own are still set.
    ThemeImage* themeImage = LoadingScene::Instance ? LoadingScene::Instance->themeImage.get() : nullptr;
    for (const SpritePtr& picture : pictures) {
        if (!picture)
            continue;
        const std::string& name = picture->name;
        // The match is on part of the name and is case-sensitive: "theme1_playbutton" sets the
        // play button, "PlayButton" sets nothing. When two pictures match, the later one wins.
        if (name.find("backgroundmenu") != std::string::npos && backgroundMenu)
            backgroundMenu->sprite = picture;
        if (name.find("playbutton") != std::string::npos && playButton)
            playButton->sprite = picture;
        if (name.find("backgroundscan") != std::string::npos && themeImage)
            themeImage->Sprite_Scan = picture;
        if (name.find("sendbutton") != std::string::npos && themeImage)
            themeImage->Sprite_SendButton = picture;
    }
    // Runs even when the list held no pictures, so the music does not depend on them.
    if (Preload::Instance && Preload::Instance->bgMusic)
        Preload::Instance->bgMusic->PlayBackgroundMusic(std::move(music));
    else
        DebugUtils::PrintLog(TAG, "LoadThemeImg", "no background music player", DebugUtils::LogType::Warning);
}

} // namespace pagelift
