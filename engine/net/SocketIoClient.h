#pragma once

#include "engine/net/SocketIoError.h"
#include "engine/net/SocketIoOptions.h"
#include "engine/net/SocketIoValue.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pagelift {

class MainThreadQueue;
class SocketIoConnection;

// A Socket.IO client for the root namespace of one server: Engine.IO 4 or 3,
// over WebSocket or HTTP long-polling, reconnecting by itself after a drop.
//
// The network runs on a thread of the client's own. Everything it has to say
// (connect, reconnect, disconnect, errors, events) is posted to the
// MainThreadQueue and handed to the handlers when the frame drains it, so
// handlers run on the main thread. A handler that throws is caught and reported
// through the error handler as a HandlerFailure.
//
// Emits never block and never fail: made while disconnected, they wait in a
// bounded buffer (SocketIoOptions::sendBufferLimit, 256 by default) and go out
// in order after the reconnection; past the bound the oldest one is dropped and
// reported through the error handler. An emit larger than the server's
// maxPayload is dropped and reported the same way, since the server would cut
// the connection for it.
//
// Every drop is followed by a reconnection with backoff (SocketIoOptions), the
// server's own disconnect and a refused namespace connect included: a device
// in a room must come back by itself. Bad input from the server (malformed
// packets, invalid UTF-8, oversized messages, a heartbeat in the wrong
// direction) is reported as an Internal error and ends in a clean reconnect.
// Before each write the heartbeat deadline is checked by a clock that runs
// through device sleep, so an emit after a suspend waits for the
// reconnection instead of going into a dead socket.
class SocketIoClient {
public:
    using EventHandler = std::function<void(const SocketIoArgs& args)>;

    // `url` is http(s):// or ws(s)://host[:port][/path], the path being
    // "/socket.io/" unless given. An unusable URL is logged and the client
    // stays closed.
    SocketIoClient(const std::string& url, MainThreadQueue& queue, SocketIoOptions options = {});
    // Stops the network thread and waits for it to end. Handlers are not
    // called afterwards.
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // Handlers; main thread only. Several may listen to one event.
    void On(const std::string& event, EventHandler handler);
    void OnConnect(std::function<void()> handler);
    // After a connection that followed a drop (or a failed first attempt);
    // `attempts` is how many tries it took.
    void OnReconnect(std::function<void(unsigned attempts)> handler);
    // Reasons as the reference client names them: "io server disconnect",
    // "io client disconnect", "ping timeout", "transport close",
    // "transport error", "parse error", "connect error", "connect timeout".
    void OnDisconnect(std::function<void(const std::string& reason)> handler);
    void OnError(std::function<void(const SocketIoError& error)> handler);
    // After a reconnection, before the emits buffered while disconnected go
    // out: what these handlers emit goes ahead of them (a room join before a
    // room-scoped event), and the buffer waits until they have run. They run
    // before the OnReconnect handlers. Register them before Open.
    void OnRejoin(std::function<void(unsigned attempts)> handler);

    void Open();
    // Any thread.
    void Emit(std::string event, SocketIoArgs args = {});
    // Closes the connection; no reconnection until Open again. Emits made
    // meanwhile wait in the buffer.
    void Close();
    // Replaces SocketIoOptions::extraHeaders from the next connection attempt
    // on; Close and Open again to use them at once.
    void SetExtraHeaders(std::vector<std::pair<std::string, std::string>> headers);

    // As last seen by the network thread; any thread.
    bool IsConnected() const;
    // 3 or 4 once a session was opened, else 0.
    int Revision() const;
    bool OnWebSocket() const;

private:
    struct Handlers;
    class Delivery;

    std::shared_ptr<Handlers> handlers_;
    std::shared_ptr<Delivery> delivery_;
    std::shared_ptr<SocketIoConnection> connection_;
    std::thread thread_;
};

} // namespace pagelift
