#pragma once

#include "src/server/ServerRecords.h"
#include "tests/support/DevServer.h"

#include <memory>
#include <string>

namespace pagelift::test {

// The demo account's content from a running devserver, fed into GlobalData
// as the app's login and account getters would leave it.
struct ContentServer {
    // Logs the demo device in, fetches its account content and makes the
    // theme `themeId` current. Returns that theme (none if the account lacks it).
    static std::shared_ptr<Theme> FeedDemoAccount(const DevServer& server, int themeId);
    // The same for a device that is logged in already.
    static std::shared_ptr<Theme> FeedAccount(const std::string& baseUrl, const std::string& token, int themeId);
    // Turns every fault switch off.
    static void ClearFaults(const DevServer& server);
};

} // namespace pagelift::test
