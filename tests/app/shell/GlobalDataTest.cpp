/*
 * Checks the login values that GlobalData reads from the SettingsStore and how they are cleared.
 * Reading a token whose key is missing also requests the Login scene, unless that scene is already
 * active. A key that exists but is empty causes no request, which is why clearing keeps the keys.
 */
#include "tests/app/AppFixture.h"

namespace pagelift::test {

class GlobalDataTest : public AppTest {
protected:
    // Starts in a scene other than Login, so that a missing token has a reason to redirect. The
    // scenes are empty because only the requests for them matter.
    void SetUp() override
    {
        engine.RegisterScene("Menu", [] { });
        engine.RegisterScene("Login", [] { });
        engine.LoadScene("Menu");
    }
    SettingsStore& store = SettingsStore::Shared();
};

TEST_F(GlobalDataTest, MissingTokenSendsTheAppToLoginOnlyFromOtherScenes)
{
    EXPECT_EQ(GlobalData::Instance().UserToken(), "");
    EXPECT_EQ(requestedScenes, (std::vector<std::string> { "Login" }));

    engine.LoadScene("Login");
    requestedScenes.clear();
    EXPECT_EQ(GlobalData::Instance().UserToken(), "");
    EXPECT_TRUE(requestedScenes.empty());
}

TEST_F(GlobalDataTest, GettersReadTheStoreOnceAndResetClearsEveryExistingKey)
{
    store.SetString("UserToken", "secret-token");
    store.SetString("DeviceId", "d-1");
    store.SetString("DevicePackId", "pack-9");
    GlobalData& global = GlobalData::Instance();
    EXPECT_EQ(global.UserToken(), "secret-token");
    EXPECT_EQ(global.DeviceId(), "d-1");
    EXPECT_EQ(global.DevicePackId(), "pack-9");
    // This name was never stored. It reads as empty, and the check after the reset shows that
    // neither reading nor clearing created its key.
    EXPECT_EQ(global.DeviceName(), "");

    global.currentTheme = std::make_shared<Theme>();
    global.userContent = "{}";
    global.ResetGlobalData();
    EXPECT_EQ(global.currentTheme, nullptr);
    EXPECT_EQ(global.userContent, "");
    for (const char* key : { "UserToken", "DeviceId", "DevicePackId" }) {
        EXPECT_TRUE(store.HasKey(key)) << key;
        // The default "x" would show up if the key had been removed instead of emptied.
        EXPECT_EQ(store.GetString(key, "x"), "") << key;
    }
    // No key is created by clearing.
    EXPECT_FALSE(store.HasKey("DeviceName"));

    // The key exists with an empty value: reading it is no redirect.
    requestedScenes.clear();
    EXPECT_EQ(global.UserToken(), "");
    EXPECT_TRUE(requestedScenes.empty());
}

} // namespace pagelift::test
