#include "engine/net/TlsTrust.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"

#include "tests/support/NodeProcess.h"
#include "tests/support/SendAndWait.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace pagelift::test {
namespace {

// An HTTPS server on a free loopback port with the certificate in `folder`.
std::unique_ptr<NodeProcess> StartHttpsServer(const TempDir& folder, int& port)
{
    const auto script = folder.Path() / "https-server.js";
    std::ofstream(script) << R"(
const fs = require('fs');
const [key, cert] = process.argv.slice(2);
require('https')
  .createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, (req, res) => res.end('trusted'))
  .listen(0, '127.0.0.1', function () { console.log('listening ' + this.address().port); });
)";
    auto server = std::make_unique<NodeProcess>(
        script.string(), std::vector<std::string> { (folder.Path() / "key.pem").string(), (folder.Path() / "cert.pem").string() });
    port = std::stoi(server->WaitForLine("listening ").substr(std::string("listening ").size()));
    return server;
}

// A phone has no system store: the app's own bundle is what makes a server's
// certificate trusted, and without it the same server is refused.
TEST(TlsTrust, AShippedBundleIsWhatTheHttpClientTrusts)
{
    TempDir folder;
    ASSERT_TRUE(WriteSelfSignedCertificate(folder.Path(), "IP:127.0.0.1"));
    int port = 0;
    const auto server = StartHttpsServer(folder, port);
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";

    WebRequest refused(url);
    ASSERT_TRUE(SendAndWait(refused));
    EXPECT_TRUE(refused.IsNetworkError());
    EXPECT_NE(refused.Error().find("certificate"), std::string::npos) << refused.Error();

    TlsTrust::SetBundle(folder.Path() / "cert.pem");
    WebRequest trusted(url);
    ASSERT_TRUE(SendAndWait(trusted));
    TlsTrust::SetBundle({});
    WebClient::ResetShared();
    EXPECT_EQ(trusted.ResponseCode(), 200) << trusted.Error();
    EXPECT_EQ(trusted.Text(), "trusted");
}

} // namespace
} // namespace pagelift::test
