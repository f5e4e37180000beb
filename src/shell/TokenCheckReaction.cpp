/*
 * Turns a token check into a state and the state into a dialog, an entry into the app or a yes or
 * no for an action. Classify comes first, and its result is handed to the reaction for the moment
 * at hand. Dialogs go through the live LoadingScene; without one, the error is logged and no
 * dialog opens.
 */
#include "src/shell/TokenCheckReaction.h"

#include "src/shell/DebugUtils.h"
#include "src/shell/LoadingScene.h"

namespace pagelift {

namespace {

LoadingScene* Loader()
{
    if (!LoadingScene::Instance)
        DebugUtils::PrintLog("TokenCheckReaction", "Loader", "no scene loader is live", DebugUtils::LogType::Error);
    return LoadingScene::Instance;
}

} // namespace

TokenCheckReaction::State TokenCheckReaction::Classify(int code, bool hasDeviceRecord)
{
    if (code == 1)
        return State::Valid;
    // Code 0 without a device record gives Invalid, and so does code 2 even with a record.
    return code == 0 && hasDeviceRecord ? State::Disabled : State::Invalid;
}

void TokenCheckReaction::AtLoginStart(State state, const std::function<void()>& enterApp)
{
    if (state == State::Invalid) {
        if (LoadingScene* loader = Loader())
            loader->DoWhenDeviceIsUnthorized();
        return;
    }
    // Entry comes before the warning, so a disabled device is let in even when no loader is live
    // to show it.
    if (enterApp)
        enterApp();
    if (state == State::Disabled) {
        if (LoadingScene* loader = Loader())
            loader->DoDisableDevice();
    }
}

bool TokenCheckReaction::BeforeAction(State state)
{
    if (state == State::Valid)
        return true;
    if (LoadingScene* loader = Loader()) {
        if (state == State::Disabled)
            loader->DoDisableDevice();
        else
            loader->DoInternetErrorWhenCheckingToken();
    }
    // The action is refused even if no dialog could be opened.
    return false;
}

} // namespace pagelift
