/*
 * Decides whether a theme screen may be left by looking at the current theme in the global data,
 * and either loads the menu scene or explains in a dialog what is needed first.
 */
#include "src/content/ThemeExit.h"

#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void ThemeExit::ToMenu()
{
    // Theme id 0 is no theme: the menu would send the user straight back.
    const std::shared_ptr<Theme>& current = GlobalData::Instance().CurrentTheme();
    if (current && current->themeId != 0) {
        SceneRouter::Load(SceneNameEnum::Name(SceneName::Menu));
        return;
    }
    const std::string body = std::string("Theme not found. ") + "\n"
        + " Please set theme. If you don't own any theme, please buy one and restart the application.";
    // No scene is loaded on this path and "Close" carries no action, so the user remains on the
    // theme screen.
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of("Close", ButtonColor::Close) });
}

} // namespace pagelift
