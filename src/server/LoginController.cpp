/*
 * Takes the device from a stored token or a typed code to the menu. CheckLogin either hands over
 * to ProceedLogin or uncovers the form; from the form, OnClickLogin and ProcessLogin send the
 * code, and the answer arrives in a later frame at httpCallback. A coroutine started there closes
 * the progress dialog, judges the answer, has StoreLogin put the identity into GlobalData and
 * calls ProceedLogin. That order matters, because the room connection and the room name are both
 * taken from the stored identity.
 */
#include "src/server/LoginController.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/io/SettingsStore.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/InputField.h"
#include "src/server/ApiController.h"
#include "src/server/HttpRequest.h"
#include "src/server/JsonHelper.h"
#include "src/server/SocketController.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/TokenCheckReaction.h"
#include "src/ui/ModalManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pagelift {

namespace {

using nlohmann::json;

constexpr double WaitForLoadingSeconds = 1.0;
constexpr double WaitForLoadingHalfASecondSeconds = 0.5;

// "data"."device" of a login answer, or none.
const json* DeviceOf(const json& answer)
{
    if (!answer.is_object())
        return nullptr;
    auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        return nullptr;
    auto device = data->find("device");
    return device == data->end() ? nullptr : &*device;
}

std::string WithoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

} // namespace

void LoginController::Start()
{
    CheckLogin();
}

void LoginController::CheckLogin()
{
    // The token check below needs what Preload sets up, so without it the Preload scene is loaded
    // and this check ends.
    if (!Preload::Instance) {
        Engine::Current().LoadScene(SceneNameEnum::Name(SceneName::Preload));
        return;
    }
    const std::string token = GlobalData::Instance().UserToken();
    if (!token.empty()) {
        auto result = ApiController::Instance().CheckToken(token);
        auto state = TokenCheckReaction::Classify(result.code, result.device.has_value());
        // A check without the server's verdict (no connection, a server
        // error, an answer that cannot be read) ends no login: the device
        // stays logged in behind the loading panel, and closing the notice
        // checks again.
        if (state == TokenCheckReaction::State::Invalid && !result.refused) {
            // The notice may be closed after this controller is gone, so the callback holds a Ref
            // and tests it instead of using a bare this.
            Ref<LoginController> self(this);
            if (LoadingScene::Instance)
                LoadingScene::Instance->DoInternetErrorWhenCheckingToken([self] {
                    if (self)
                        self->CheckLogin();
                });
            return;
        }
        // ProceedLogin runs here with freshLogin false: the token is the one already stored, so
        // the room connection is not reopened.
        TokenCheckReaction::AtLoginStart(state, [this] { ProceedLogin(); });
        // The loading panel stays up until the menu closes it.
        if (state == TokenCheckReaction::State::Valid)
            return;
    }
    // Reached without a token, or with one whose state is not Valid once AtLoginStart has reacted.
    if (LoadingScene::Instance)
        LoadingScene::Instance->CloseLoadingScene();
}

void LoginController::OnClickLogin()
{
    if (loginInFlight_)
        return;
    // A missing input field counts as an empty code. Spaces inside the code go too, so "12 34" is
    // sent as "1234".
    const std::string code = WithoutBlanks(inputDeviceID ? inputDeviceID->GetText() : std::string());
    if (code.empty()) {
        ShowNotice("Invalid empty device id.");
        return;
    }
    ProcessLogin(code);
}

void LoginController::ProcessLogin(const std::string& deviceID)
{
    const HttpRequest::Form form { { "code", deviceID }, { "deviceType", "1" } };
    // Raised before the request is handed over, and lowered only in C_ProcessHttpCallback once the
    // answer is in.
    loginInFlight_ = true;
    HttpRequest::POST(&GetGameObject(), ConfigScript::DomainUrl() + LoginPath, form);
    // A progress dialog that is still open is reused, so a second one is not stacked on it.
    if (!loadingModal) {
        loadingModal = ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Loading),
            LoadingModalContent("Validating code..."));
    }
}

void LoginController::httpCallback(WebRequest& response)
{
    // The text is copied because the coroutine goes on in later frames, when the request that owns
    // the original may already have been released.
    StartRoutine(C_ProcessHttpCallback(response.ResponseCode(), std::string(response.Text())));
}

Routine LoginController::C_ProcessHttpCallback(long statusCode, std::string text)
{
    // The progress dialog stays at least a second, however fast the answer.
    co_await Seconds(WaitForLoadingSeconds);
    if (loadingModal)
        loadingModal->Close();
    co_await Seconds(WaitForLoadingHalfASecondSeconds);
    // A login that goes on keeps the form closed; any other outcome opens it again.
    loginInFlight_ = false;
    // Nothing is shown for an answer the login cannot use (the form stays),
    // but the log says why.
    if (text.empty()) {
        DebugUtils::PrintLog(TAG, "C_ProcessHttpCallback", "no answer to the login (HTTP " + std::to_string(statusCode) + ")",
            DebugUtils::LogType::Warning);
        co_return;
    }

    // With exceptions switched off, unreadable text gives a discarded value. It is not an object,
    // so status stays null and the HTTP code decides below.
    const json answer = json::parse(text, nullptr, false);
    // On a const json, operator[] must not be given an absent key, hence the contains test first.
    const json* status = answer.is_object() && answer.contains("statuscode") ? &answer["statuscode"] : nullptr;
    // Success is judged by the body's own "statuscode", not by the HTTP code. It must be an
    // integer: 200 passes, the text "200" does not.
    if (status && status->is_number_integer() && status->get<long long>() == 200) {
        if (StoreLogin(answer)) {
            // Raised again with no suspension since it was lowered, so no press can slip in
            // between. After a refused answer it stays down and the form can be used again.
            loginInFlight_ = true;
            ProceedLogin(true);
        }
        co_return;
    }
    if (statusCode == 400) {
        // An absent or empty device means the code is unknown; a device with content means the
        // code was recognised but the device is disabled.
        const json* device = JsonHelper::IsValidJson(text) ? DeviceOf(answer) : nullptr;
        ShowNotice(JsonHelper::IsNullOrEmpty(device) ? "Invalid device id." : "Cannot login due to device is disabled.");
        co_return;
    }
    DebugUtils::PrintLog(TAG, "C_ProcessHttpCallback", "unusable answer to the login (HTTP " + std::to_string(statusCode) + ")",
        DebugUtils::LogType::Warning);
}

bool LoginController::StoreLogin(const json& answer)
{
    auto refuse = [](const std::string& why) {
        DebugUtils::PrintLog(TAG, "StoreLogin", "unusable login answer: " + why, DebugUtils::LogType::Error);
        return false;
    };
    const json* device = DeviceOf(answer);
    if (!device || !device->is_object())
        return refuse("data.device is not an object");
    // The fields are gathered in a local record first, so a refusal halfway through leaves the
    // stored login untouched.
    Device login;
    const std::pair<const char*, std::string*> fields[] = {
        { "token", &login.Token },
        { "deviceId", &login.DeviceId },
        { "devicePackId", &login.DevicePackId },
        { "name", &login.DeviceName },
    };
    for (const auto& [key, field] : fields) {
        auto value = device->find(key);
        if (value == device->end() || !value->is_string())
            return refuse(std::string("data.device has no text \"") + key + "\"");
        *field = value->get<std::string>();
    }
    GlobalData::Instance().StoreLogin(login);
    SettingsStore& store = SettingsStore::Shared();
    // Only an existing setting is reset; a device without the key does not gain one.
    if (store.HasKey(Pref_SelectThemeInstruction))
        store.SetInt(Pref_SelectThemeInstruction, -1);
    return true;
}

void LoginController::ProceedLogin(bool freshLogin)
{
    if (SocketController* socket = SocketController::Instance()) {
        // Reopening comes before the join, which would otherwise go out on the connection made
        // with the previous token.
        if (freshLogin)
            socket->ReopenWithToken();
        socket->JoinRoom();
    }
    // The routine is started on LoadingScene, not on this controller, whose own scene is being
    // left.
    if (LoadingScene::Instance)
        LoadingScene::Instance->StartRoutine(LoadingScene::Instance->C_LoadScene(std::string(SceneNameEnum::Name(SceneName::Menu))));
}

void LoginController::ExitsApp()
{
    Application::Quit();
}

void LoginController::ShowNotice(const std::string& body)
{
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of("Close", ButtonColor::Close) });
}

} // namespace pagelift
