#pragma once

#include "engine/gfx/ImageCodec.h"
#include "tests/app/scan/ScanServer.h"
#include "tests/e2e/DrillApp.h"
#include "tests/support/DevServer.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace pagelift::test {

// A drill: the app in this process against a devserver of its own on
// loopback that serves the sample themes ("animals" current), with the
// command-line big screen (bin/big-screen.js) in the demo room on request.
class DrillTest : public DrillApp {
protected:
    DrillTest()
        : DrillTest(DevServer::Options { ThemesDir() })
    {
    }
    explicit DrillTest(const DevServer::Options& options)
        : server(options)
    {
        PointAt(server.BaseUrl());
    }

    // A failed drill shows what the app logged on its way.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        for (const LogCapture::Line& line : log.Lines())
            std::fprintf(stderr, "app log: %s\n", line.text.c_str());
    }

    // The device as the venue left it: logged in once, the instructions seen.
    void StoreDemoLogin()
    {
        login = ScanServer::LoginDemoDeviceRecord(server);
        ScanServer::StoreLogin(login);
        SettingsStore::Shared().SetInt(LoginController::Pref_SelectThemeInstruction, 1);
    }

    // The big screen in the demo room; it saves what it receives.
    void StartBigScreen()
    {
        bigScreen = server.StartBigScreen({ "--delay", "50", "--time", "0", "--save", received.Path().string() });
    }

    // The next drawing the big screen received: its model, from whom, and
    // the picture as the big screen got it.
    struct Received {
        std::string model;
        std::string device;
        std::optional<Bitmap> picture;
    };
    Received NextReceived()
    {
        const std::string line = bigScreen->WaitForLine("big screen received");
        // "big screen received <model> from <device name> <url>"
        const std::size_t from = line.find(" from ");
        Received got;
        got.model = line.substr(line.find("received ") + 9, from - line.find("received ") - 9);
        got.device = line.substr(from + 6, line.rfind(' ') - from - 6);
        ++receivedCount;
        const auto file = received.Path() / (std::to_string(receivedCount) + "-" + got.model + ".jpg");
        RunUntil([&] { return std::filesystem::exists(file); });
        got.picture = ImageCodec::LoadFile(file);
        return got;
    }

    // A drawing that is the captured page: the capture's size, not one colour.
    static void ExpectCapturedPage(const Received& got, const std::string& model)
    {
        EXPECT_EQ(got.model, model);
        EXPECT_EQ(got.device, "Demo tablet");
        ASSERT_TRUE(got.picture) << "the big screen got a JPEG it could decode";
        EXPECT_EQ(got.picture->Width(), 512);
        EXPECT_EQ(got.picture->Height(), 362);
        int differing = 0;
        for (int y = 0; y < got.picture->Height(); y += 8) {
            for (int x = 0; x < got.picture->Width(); x += 8)
                differing += got.picture->At(x, y) == got.picture->At(0, 0) ? 0 : 1;
        }
        EXPECT_GT(differing, 100) << "a page with drawing on it";
    }

    DevServer server;
    LogCapture log;
    ScanServer::Login login;
    TempDir received;
    std::unique_ptr<NodeProcess> bigScreen;
    int receivedCount = 0;
};

} // namespace pagelift::test
