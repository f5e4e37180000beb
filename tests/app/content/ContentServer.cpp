/*
 * Fills GlobalData from a running server, for tests that need content as the app would receive it.
 * It points the app at the server, sets the token, posts for the account's content and hands the
 * answer to GlobalData to parse. The theme with the wanted id then becomes the current one.
 */
#include "tests/app/content/ContentServer.h"

#include "engine/net/WebRequest.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "tests/app/scan/ScanServer.h"

#include "tests/support/SendAndWait.h"

#include <gtest/gtest.h>

namespace pagelift::test {

std::shared_ptr<Theme> ContentServer::FeedDemoAccount(const DevServer& server, int themeId)
{
    return FeedAccount(server.BaseUrl(), ScanServer::LoginDemoDevice(server), themeId);
}

std::shared_ptr<Theme> ContentServer::FeedAccount(const std::string& baseUrl, const std::string& token, int themeId)
{
    DeploymentSettings::Override(baseUrl, std::nullopt, std::nullopt);
    GlobalData& global = GlobalData::Instance();
    global.SetUserToken(token);
    WebRequest request(baseUrl + "/api/account/getcontentbyaccountapp", "POST");
    request.SetRequestHeader("Authorization", "Bearer " + global.UserToken());
    SendAndWait(request);
    // This must be EXPECT, as an ASSERT would return without a value from a function that has to
    // give one.
    EXPECT_EQ(request.ResponseCode(), 200) << request.Text();
    // Clears what an earlier feed left, so what is read below comes from this answer.
    global.userContentDic.reset();
    global.userInfo.reset();
    global.SetUserContent(std::string(request.Text()));
    // Without this, an id the account does not hold would return the theme of an earlier call
    // instead of null.
    global.SetCurrentTheme(nullptr);
    for (const auto& [name, theme] : global.UserContentDic()) {
        if (theme->themeId == themeId)
            global.SetCurrentTheme(theme);
    }
    return global.currentTheme;
}

void ContentServer::ClearFaults(const DevServer& server)
{
    WebRequest request(server.BaseUrl() + "/admin/faults", "DELETE");
    request.SetRequestHeader("X-Admin-Key", server.AdminKey());
    SendAndWait(request);
    EXPECT_EQ(request.ResponseCode(), 200) << request.Text();
}

} // namespace pagelift::test
