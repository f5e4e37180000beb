/*
 * Keeps the device's login and the account data in memory, in front of the settings store and the
 * server. A getter looks at its cache first, then at the store for login values or at
 * ApiController for account values. The account and the theme map are both parsed from the one
 * content text, so replacing that text alone does not renew them. StoreLogin and ResetGlobalData
 * write the store, while the setters change memory only.
 */
#include "src/shell/GlobalData.h"

#include "src/server/ApiController.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "engine/io/SettingsStore.h"

namespace pagelift {

namespace {

std::unique_ptr<GlobalData>& Slot()
{
    // The pointer can be emptied by Reset; Instance then builds a new object, and references into
    // the old one are no longer valid.
    static std::unique_ptr<GlobalData> instance;
    return instance;
}

// The store of the login, with the token kept as a secret.
SettingsStore& LoginStore()
{
    SettingsStore& store = SettingsStore::Shared();
    // Marked before the store is handed out, so the token reads and writes here meet a key that is
    // already secret.
    if (!store.IsSecret(GlobalData::Pref_UserToken_string))
        store.MarkSecret(GlobalData::Pref_UserToken_string);
    return store;
}

// Clearing writes the empty string, and only under a key that exists.
void ClearStored(const char* key)
{
    SettingsStore& store = LoginStore();
    if (store.HasKey(key))
        store.SetString(key, "");
}

} // namespace

GlobalData& GlobalData::Instance()
{
    if (!Slot())
        Slot().reset(new GlobalData());
    return *Slot();
}

void GlobalData::Reset()
{
    Slot().reset();
}

const std::string& GlobalData::UserToken()
{
    static const std::string empty;
    if (!userToken.empty())
        return userToken;
    SettingsStore& store = LoginStore();
    if (store.HasKey(Pref_UserToken_string)) {
        userToken = store.GetString(Pref_UserToken_string, "");
        return userToken;
    }
    const auto login = SceneNameEnum::Name(SceneName::Login);
    if (!SceneRouter::IsActive(login))
        SceneRouter::Load(login);
    return empty;
}

void GlobalData::StoreLogin(const Device& device)
{
    SettingsStore& store = LoginStore();
    store.SetString(Pref_UserToken_string, device.Token);
    store.SetString(Pref_DevicePackId_string, device.DevicePackId);
    store.SetString(Pref_DeviceId_string, device.DeviceId);
    store.SetString(Pref_DeviceName_string, device.DeviceName);
    userToken.clear();
}

std::string GlobalData::StoredUserToken()
{
    // The cache wins over the store, but a value read from the store is not cached here.
    if (!userToken.empty())
        return userToken;
    return LoginStore().GetString(Pref_UserToken_string, "");
}

const std::string& GlobalData::Stored(std::string& cache, const char* key)
{
    SettingsStore& store = LoginStore();
    // An empty cache counts as not yet read, so a value stored as empty is looked up again at each
    // call. The caller gets a reference to the member itself, which changes with a later set or
    // reset.
    if (cache.empty() && store.HasKey(key))
        cache = store.GetString(key, "");
    return cache;
}

void GlobalData::ResetGlobalData()
{
    userToken.clear();
    ClearStored(Pref_UserToken_string);
    // The account and the theme map go together with the content text they were parsed from;
    // either one left behind would show the old account after the next login.
    userInfo.reset();
    userContentDic.reset();
    devicePackId.clear();
    ClearStored(Pref_DevicePackId_string);
    currentTheme.reset();
    userContent.clear();
    deviceId.clear();
    ClearStored(Pref_DeviceId_string);
    deviceName.clear();
    ClearStored(Pref_DeviceName_string);
}

} // namespace pagelift

namespace pagelift {

const std::shared_ptr<Theme>& GlobalData::CurrentTheme()
{
    if (!currentTheme)
        currentTheme = ApiController::Instance().GetUserCurrentTheme();
    return currentTheme;
}

const std::string& GlobalData::UserContent()
{
    if (userContent.empty())
        userContent = ApiController::Instance().GetUserContent();
    return userContent;
}

const std::map<std::string, std::shared_ptr<Theme>>& GlobalData::UserContentDic()
{
    static const std::map<std::string, std::shared_ptr<Theme>> none;
    if (userContentDic)
        return *userContentDic;
    // Without content (the fetch failed) nothing is cached, so the next read
    // fetches again.
    const std::string& content = UserContent();
    if (content.empty())
        return none;
    auto themes = ApiController::DeserializeContent(content);
    // Content that names no theme (a "data" of null from a failing server)
    // is not kept either: the next read asks the server again.
    if (themes.empty()) {
        // UserContent fetches only while this text is empty, so clearing it is what causes the new
        // request.
        userContent.clear();
        return none;
    }
    userContentDic = std::move(themes);
    return *userContentDic;
}

const std::shared_ptr<User>& GlobalData::UserInfo()
{
    // The call to UserContent also fills userContent, which the next line parses.
    if (!userInfo && !UserContent().empty())
        userInfo = ApiController::DeserializeUser(userContent);
    return userInfo;
}

} // namespace pagelift
