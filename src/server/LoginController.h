#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/server/HttpCallbackHandler.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace pagelift {

class InputField;
class Modal;

// The Login scene's controller. At the scene's start a stored token is
// checked with the server (a valid or disabled device goes on to the menu);
// otherwise the form shows, and the login code typed into it is sent once
// through the request layer. A successful login stores the device's token
// and identity, joins the device's room and opens the menu.
class LoginController : public Component, public HttpCallbackHandler {
public:
    static constexpr const char* TAG = "LoginController";
    static constexpr const char* Pref_SelectThemeInstruction = "SelectThemeInstruction";
    static constexpr const char* LoginPath = "/api/auth/logindevice";

    Ref<InputField> inputDeviceID;
    // The progress dialog of the login in flight; a closed one reads as none.
    Ref<Modal> loadingModal;

    void CheckLogin();
    void OnClickLogin();
    void ProcessLogin(const std::string& deviceID);
    void httpCallback(WebRequest& response) override;
    // Joins the room and opens "Menu"; `freshLogin` first opens the room
    // connection again so that its handshake carries the new token.
    void ProceedLogin(bool freshLogin = false);
    void ExitsApp();

protected:
    void Start() override;

private:
    Routine C_ProcessHttpCallback(long statusCode, std::string text);
    // A 200 answer: stores the login; false (logged) when the answer is not
    // a usable login.
    bool StoreLogin(const nlohmann::json& answer);
    void ShowNotice(const std::string& body);

    // From the press until the answer has been acted on: each login makes
    // the server issue a new token and drop the one before, so a second
    // press would leave the device holding a token that no longer counts.
    bool loginInFlight_ = false;
};

} // namespace pagelift
