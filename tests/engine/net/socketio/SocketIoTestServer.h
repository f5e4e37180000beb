#pragma once

#include "tests/support/NodeProcess.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/SocketIoClient.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pagelift::test {

// socketio-test-server.js on a loopback port of its own.
class SocketIoTestServer {
public:
    explicit SocketIoTestServer(std::vector<std::string> args = {});
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/socket.io/"; }
    NodeProcess& Process() { return process_; }

private:
    NodeProcess process_;
    int port_ = 0;
};

// Drains the queue, as a frame would, until `done` or the time is up.
bool PumpUntil(MainThreadQueue& queue, const std::function<bool()>& done,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Everything a client reported, in the order the main thread saw it.
struct SocketIoRecord {
    int connects = 0;
    std::vector<unsigned> reconnects;
    std::vector<std::string> disconnects;
    std::vector<SocketIoError> errors;
    std::vector<std::pair<std::string, SocketIoArgs>> events;

    void Attach(SocketIoClient& client, const std::vector<std::string>& eventNames);
    std::vector<SocketIoArgs> Args(const std::string& event) const;
};

} // namespace pagelift::test
