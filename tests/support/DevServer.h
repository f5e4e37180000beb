#pragma once

#include "tests/support/NodeProcess.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pagelift::test {

// The reference backend on a free loopback port with a fresh data folder,
// for the length of a test.
class DevServer {
public:
    struct Options {
        // A folder of theme folders to serve instead of the devserver's fixtures.
        std::filesystem::path themes;
    };

    DevServer();
    explicit DevServer(const Options& options);

    // "http://127.0.0.1:<port>", without a trailing slash.
    const std::string& BaseUrl() const { return baseUrl_; }
    int Port() const { return port_; }
    const std::filesystem::path& DataDir() const { return data_.Path(); }
    NodeProcess& Process() { return *process_; }
    // The login code of the demo device the server seeds a fresh data folder with.
    const std::string& DemoCode() const { return demoCode_; }
    // The demo device's room (its pack id).
    const std::string& DemoRoom() const { return demoRoom_; }
    // The key with which a big screen joins the demo room: the handshake
    // header "X-Screen-Key" (or auth {screenKey}).
    const std::string& ScreenKey() const { return screenKey_; }
    // bin/big-screen.js in the demo room, once it has joined; `extraArgs` such
    // as {"--delay", "0", "--time", "4", "--save", dir}. It prints
    // "big screen received <model> from <device name> <url>" per hand-over.
    std::unique_ptr<NodeProcess> StartBigScreen(const std::vector<std::string>& extraArgs = {}) const;
    // The key of the operator API (header X-Admin-Key).
    std::string AdminKey() const;
    // Stops the server and starts it again on the same port and data folder,
    // as a venue's server restarts; returns once it listens again.
    void Restart();

    // The devserver's source folder (devserver/ of the checkout).
    static std::filesystem::path SourceDir();

private:
    std::vector<std::string> Arguments(int port) const;

    Options options_;
    TempDir data_;
    std::unique_ptr<NodeProcess> process_;
    std::string baseUrl_;
    std::string demoCode_;
    std::string demoRoom_;
    std::string screenKey_;
    int port_ = 0;
};

} // namespace pagelift::test
