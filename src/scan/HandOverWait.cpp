/*
 * Runs the wait for the big screen's answer as a small state machine around isScanable_. While it
 * is true, Update keeps the timer full; once a scene sets it to false, Update shows the sending
 * dialog and counts down. An answer or the time-out sets it back to true, and an answer with a
 * positive time first runs a countdown routine on the caller's component.
 */
#include "src/scan/HandOverWait.h"

#include "engine/core/Component.h"
#include "src/shell/LoadingScene.h"
#include "src/ui/LoadingModal.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <sstream>

namespace pagelift {

namespace {

const std::string& DefaultId() { static const std::string id = LoadingScene::PopupName(LoadingScene::PopupType::Default); return id; }
const std::string& LoadingId() { static const std::string id = LoadingScene::PopupName(LoadingScene::PopupType::Loading); return id; }

std::string ReplaceAll(std::string text, const std::string& token, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that contains the token is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

} // namespace

HandOverWait::HandOverWait(Options options)
    : options_(std::move(options))
{
}

std::string HandOverWait::SendingText()
{
    return LocalizationManager::Localize("Sending...") + " \n " + LocalizationManager::Localize("Please wait…");
}

std::string HandOverWait::CountdownText(float secondsLeft)
{
    std::ostringstream seconds;
    // Default stream formatting drops trailing zeros: 3.0 reads "3" and 2.5 reads "2.5".
    seconds << secondsLeft;
    return LocalizationManager::Localize("Please wait") + " \n "
        + ReplaceAll(LocalizationManager::Localize("Your model display."), "{0}", seconds.str());
}

void HandOverWait::Update(float deltaTime)
{
    if (isScanable_) {
        // Refilling while ready means the next wait starts with the full time, even after one that
        // was answered early.
        scanTimer_ = scanMaxWaitTime_;
        CloseSending();
        return;
    }
    if (!modalLoading)
        modalLoading = ModalManager::Show(LoadingId(), LoadingModalContent(SendingText()));
    if (options_.whileWaiting)
        options_.whileWaiting();
    scanTimer_ -= deltaTime;
    if (scanTimer_ > 0.0f)
        return;
    CloseSending();
    if (!modalConfirm) {
        modalConfirm = ModalManager::Show(DefaultId(), GenericModalContent("Error", TimeoutBody),
            { ModalButton::Of("Close", ButtonColor::No, options_.afterDialog) });
    }
    // Ready again, so the next Update refills the timer.
    isScanable_ = true;
}

void HandOverWait::CloseSending()
{
    if (modalLoading)
        modalLoading->Close();
    modalLoading = nullptr;
}

void HandOverWait::OnReceiveTexture(Component& owner, float time)
{
    if (time == 0.0f) {
        OpenSuccessPopup();
        isScanable_ = true;
    } else if (time > 0.0f) {
        owner.StartRoutine(C_WaitForClosingPopup(time));
    }
}

void HandOverWait::OpenSuccessPopup()
{
    ModalManager::Show(DefaultId(), GenericModalContent("Notice", LocalizationManager::Localize("Successfully sent model.")),
        { ModalButton::Of("Close", options_.successColor, options_.afterDialog) });
}

Routine HandOverWait::C_WaitForClosingPopup(float time)
{
    Ref<Modal> countdown;
    // Each pass shows the time left and waits a second, so 2.5 shows 2.5, 1.5 and 0.5 and takes
    // about three seconds.
    while (time > 0.0f) {
        if (!countdown)
            countdown = ModalManager::Show(LoadingId(), LoadingModalContent(CountdownText(time)));
        else if (auto* loading = dynamic_cast<LoadingModal*>(countdown.Get()))
            loading->UpdateBody(CountdownText(time));
        co_await Seconds(1.0);
        time -= 1.0f;
    }
    if (countdown)
        countdown->Close();
    OpenSuccessPopup();
    isScanable_ = true;
}

} // namespace pagelift
