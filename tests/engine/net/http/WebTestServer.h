#pragma once

#include "tests/support/DevServer.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pagelift::test {

// One devserver for a whole suite: starting Node for every test would cost
// more than the tests themselves. Every test starts with a fresh worker.
class WebTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { server_ = std::make_unique<DevServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void TearDown() override { WebClient::ResetShared(); }

    static std::string Url(const std::string& path) { return server_->BaseUrl() + "/_test" + path; }

    // Polls the way a frame does, until the request ends.
    static void Wait(const WebRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!request.IsDone() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(request.IsDone()) << request.Url();
    }

    template <typename Predicate>
    static bool WaitFor(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!predicate() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return predicate();
    }

    // Byte i of /bytes is i % 251.
    static std::vector<std::uint8_t> Pattern(size_t n)
    {
        std::vector<std::uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 251);
        return bytes;
    }

    // A loopback port that nothing listens on.
    static int ClosedPort()
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    static inline std::unique_ptr<DevServer> server_;
};

} // namespace pagelift::test
