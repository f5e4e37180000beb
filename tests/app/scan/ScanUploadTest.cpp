/*
 * Feeds encoded pictures to the uploader and checks what it hands to its callback, what it logs
 * and that its queue drains. The fixture points the app at its own devserver and logs in, so
 * uploads carry a real token. Tests arm a fault on the upload path, or stop the server, before
 * queuing; they then run frames until IsScanning turns false, and only then look at the results.
 */
#include "engine/core/GameObject.h"
#include "engine/gfx/ImageCodec.h"
#include "src/scan/JpegEncoder.h"
#include "src/scan/ScanUploader.h"
#include "tests/app/AppFixture.h"
#include "tests/app/scan/ScanServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace pagelift::test {
namespace {

// Adds no behaviour; it exists to give Enqueue a live component as the owner of the upload.
class Owner : public Component { };

// The upload loop against the real devserver.
class ScanUploadTest : public AppTest {
protected:
    // The server member is already constructed when this body runs, so its address can be given to
    // the app and used for the login.
    ScanUploadTest()
    {
        DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
        GlobalData::Instance().SetUserToken(ScanServer::LoginDemoDevice(server));
        owner = GameObject::Create("Panel")->AddComponent<Owner>();
    }

    // Different colours give different file bytes, so a test can tell which scan a url serves.
    static std::vector<std::uint8_t> Jpeg(Rgba8 colour)
    {
        return ImageCodec::EncodeJpeg(Bitmap(64, 32, colour), JpegEncoder::DefaultQuality);
    }

    struct HandedOver {
        std::string url, model;
    };

    // The order of these members matters: the uploader is declared last and so destroyed first,
    // while the list its callback writes to and the server still exist.
    DevServer server;
    Owner* owner = nullptr;
    std::vector<HandedOver> handedOver;
    ScanUploader uploader { [this](const std::string& url, const std::string& model) { handedOver.push_back({ url, model }); } };
};

TEST_F(ScanUploadTest, QueuedScansAreUploadedInOrderAndEachUrlServesItsFile)
{
    // The first answer comes late, so the second scan is surely queued
    // behind it: a loopback upload can be done before Enqueue returns.
    ScanServer::SetFault(server, ScanUploader::UploadPath, "slow", 1, 300);
    const auto red = Jpeg({ 230, 20, 20, 255 }), blue = Jpeg({ 20, 20, 230, 255 });
    uploader.Enqueue(*owner, { "dog", red });
    // Holds because the armed fault keeps the first answer back for 300 ms.
    EXPECT_TRUE(uploader.IsScanning());
    uploader.Enqueue(*owner, { "cat", blue }); // appended while the first is under way
    ASSERT_TRUE(RunUntil([&] { return !uploader.IsScanning(); }));
    ASSERT_EQ(handedOver.size(), 2u);
    EXPECT_EQ(handedOver[0].model, "dog");
    EXPECT_EQ(handedOver[1].model, "cat");
    long status = 0;
    // Compares the bytes, not the picture, so the server must return exactly what was encoded.
    EXPECT_EQ(ScanServer::Get(handedOver[0].url, &status), red);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(ScanServer::Get(handedOver[1].url), blue);
    EXPECT_EQ(uploader.Pending(), 0u);
}

// The fault covers one request. The dog's upload uses it up and fails with 500, and the cat's then
// succeeds, which shows that a failed scan is neither retried nor blocks the queue.
TEST_F(ScanUploadTest, AFailedUploadIsLoggedOnceAndDroppedAndTheNextGoesOn)
{
    ScanServer::SetFault(server, ScanUploader::UploadPath, "error", 1);
    LogCapture log;
    uploader.Enqueue(*owner, { "dog", Jpeg({ 200, 200, 0, 255 }) });
    uploader.Enqueue(*owner, { "cat", Jpeg({ 0, 200, 200, 255 }) });
    ASSERT_TRUE(RunUntil([&] { return !uploader.IsScanning(); }));
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].model, "cat");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("[ScanUploader] C_SendTexture: HTTP/1.1 500"));
}

// The upload is answered, but without a usable url, so it must count as a failure: one error in
// the log and no callback with an empty address.
TEST_F(ScanUploadTest, AnAnswerWithoutTheUrlHandsNothingOver)
{
    ScanServer::SetFault(server, ScanUploader::UploadPath, "malformed", 1);
    LogCapture log;
    uploader.Enqueue(*owner, { "dog", Jpeg({ 10, 10, 10, 255 }) });
    ASSERT_TRUE(RunUntil([&] { return !uploader.IsScanning(); }));
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(ScanUploadTest, ANetworkFailureIsLoggedAndDropped)
{
    // Stopped only now, since the fixture's login needed the running server. The upload is then
    // the request that meets a dead connection.
    server.Process().Stop();
    LogCapture log;
    uploader.Enqueue(*owner, { "dog", Jpeg({ 10, 10, 10, 255 }) });
    ASSERT_TRUE(RunUntil([&] { return !uploader.IsScanning(); }));
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

} // namespace
} // namespace pagelift::test
