/*
 * Starts the server process for a test, pumps the main-thread queue while the test waits, and
 * records what the client reports. The constructor blocks until the server announces its port, so
 * Url() is usable as soon as it returns. A record fills only while the queue is drained, which
 * PumpUntil does between checks of its condition.
 */
#include "tests/engine/net/socketio/SocketIoTestServer.h"

#include <thread>

namespace pagelift::test {

SocketIoTestServer::SocketIoTestServer(std::vector<std::string> args)
    : process_(PAGELIFT_SOCKETIO_TEST_SERVER, args)
{
    std::string line = process_.WaitForLine("listening on ");
    // The port is whatever follows the last space: "listening on 4100" gives 4100. Text that is
    // not a number there makes stoi throw.
    port_ = std::stoi(line.substr(line.rfind(' ') + 1));
}

bool PumpUntil(MainThreadQueue& queue, const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        queue.Drain();
        // Tested after a drain and before the deadline, so even a zero timeout gets one full
        // attempt.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SocketIoRecord::Attach(SocketIoClient& client, const std::vector<std::string>& eventNames)
{
    // The handlers keep this record's address, so it must stay in place while they can still run.
    client.OnConnect([this] { ++connects; });
    client.OnReconnect([this](unsigned attempts) { reconnects.push_back(attempts); });
    client.OnDisconnect([this](const std::string& reason) { disconnects.push_back(reason); });
    client.OnError([this](const SocketIoError& error) { errors.push_back(error); });
    for (const auto& name : eventNames)
        client.On(name, [this, name](const SocketIoArgs& args) { events.emplace_back(name, args); });
}

std::vector<SocketIoArgs> SocketIoRecord::Args(const std::string& event) const
{
    std::vector<SocketIoArgs> found;
    for (const auto& [name, args] : events) {
        if (name == event)
            found.push_back(args);
    }
    return found;
}

} // namespace pagelift::test
