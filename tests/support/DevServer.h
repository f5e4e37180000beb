#pragma once

#include "NodeProcess.h"
#include "TempDir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pagelift::test {

// The reference backend on a free loopback port with a fresh data folder,
// for the length of a test.
class DevServer {
public:
    DevServer();

    // "http://127.0.0.1:<port>", without a trailing slash.
    const std::string& BaseUrl() const { return baseUrl_; }
    int Port() const { return port_; }
    const std::filesystem::path& DataDir() const { return data_.Path(); }
    NodeProcess& Process() { return *process_; }

    // The devserver's source folder (devserver/ of the checkout).
    static std::filesystem::path SourceDir();

private:
    TempDir data_;
    std::unique_ptr<NodeProcess> process_;
    std::string baseUrl_;
    int port_ = 0;
};

} // namespace pagelift::test
