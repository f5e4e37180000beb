#pragma once

#include "src/server/ServerRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pagelift {

// The device's login (token, device id, pack id, name; kept in the settings
// store) and the account data fetched for it, for the whole process. Getters
// fill their caches on first need. Main thread only.
class GlobalData {
public:
    static constexpr const char* Pref_UserToken_string = "UserToken";
    static constexpr const char* Pref_DevicePackId_string = "DevicePackId";
    static constexpr const char* Pref_DeviceId_string = "DeviceId";
    static constexpr const char* Pref_DeviceName_string = "DeviceName";

    static GlobalData& Instance();
    // A fresh instance for the next test.
    static void Reset();

    // The stored bearer token. With no token stored the device is not logged
    // in: outside the Login scene this sends the app there, and the empty
    // string is returned without being cached.
    const std::string& UserToken();
    void SetUserToken(std::string token) { userToken = std::move(token); }

    const std::string& DevicePackId() { return Stored(devicePackId, Pref_DevicePackId_string); }
    void SetDevicePackId(std::string id) { devicePackId = std::move(id); }
    const std::string& DeviceId() { return Stored(deviceId, Pref_DeviceId_string); }
    void SetDeviceId(std::string id) { deviceId = std::move(id); }
    const std::string& DeviceName() { return Stored(deviceName, Pref_DeviceName_string); }
    void SetDeviceName(std::string name) { deviceName = std::move(name); }

    // A fresh login: stores the token and the device's identity under the
    // four device keys, in that order, and empties the token cache so that
    // the next read of UserToken takes the new value.
    void StoreLogin(const Device& device);

    // The token when one is stored, else the empty string; unlike
    // UserToken it never redirects (the room channel's handshake reads it
    // before any login).
    std::string StoredUserToken();

    // Ends the login in memory and in the store: every device key that exists
    // is set to the empty string (none is deleted), the caches are cleared.
    void ResetGlobalData();

    // The device's current theme, fetched from the server while none is
    // cached (a failed or empty fetch is tried again at the next read).
    // Setting null forces a fresh fetch.
    const std::shared_ptr<Theme>& CurrentTheme();
    void SetCurrentTheme(std::shared_ptr<Theme> theme) { currentTheme = std::move(theme); }
    // The account content text, fetched once per login; empty while the
    // server could not give it, and fetched again at the next read.
    const std::string& UserContent();
    void SetUserContent(std::string content) { userContent = std::move(content); }
    // The account's themes by name, built from the account content once.
    const std::map<std::string, std::shared_ptr<Theme>>& UserContentDic();
    // The account, built from the account content once; null without content.
    const std::shared_ptr<User>& UserInfo();

    // The caches behind the account getters (tests feed them directly).
    std::string userContent;
    std::shared_ptr<User> userInfo;
    std::optional<std::map<std::string, std::shared_ptr<Theme>>> userContentDic;
    std::shared_ptr<Theme> currentTheme;

private:
    GlobalData() = default;
    const std::string& Stored(std::string& cache, const char* key);

    std::string userToken;
    std::string devicePackId;
    std::string deviceId;
    std::string deviceName;
};

} // namespace pagelift
