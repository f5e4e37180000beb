#pragma once

#include "engine/net/SocketIoError.h"
#include "engine/net/SocketIoUrl.h"
#include "engine/net/socketio-codec/EngineIoCodec.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}

namespace pagelift {

struct TransportFailure {
    SocketIoErrorKind kind = SocketIoErrorKind::Internal;
    std::string message;
    // The server answered (an HTTP error) rather than not at all.
    bool answered = false;
};

// What a transport reports, always on the network thread. After Close, or
// after the first failure, a transport reports nothing more.
struct TransportCallbacks {
    std::function<void()> onOpen;
    std::function<void(EngineIoPacket)> onPacket;
    std::function<void(TransportFailure)> onFailure;
    // Bytes of a polling body or a WebSocket message arrived before it was
    // whole: the server is there, however long the rest takes.
    std::function<void()> onBytes;
};

struct TransportSetup {
    boost::asio::io_context& io;
    boost::asio::ssl::context& tls;
    SocketIoUrl url;
    EngineIoRevision revision = EngineIoRevision::V4;
    // Empty for a fresh session (the server answers with the open packet).
    std::string sid;
    // A single received message or polling body larger than this is refused.
    std::size_t maxReceiveBytes = 1000000;
    TransportCallbacks callbacks;
    // Sent with every HTTP request and with the WebSocket upgrade.
    std::vector<std::pair<std::string, std::string>> headers;
    // Bounds each TCP connect; the client's option (SocketIoOptions::connectTimeout).
    std::chrono::milliseconds connectTimeout { 20000 };
};

// One way of carrying Engine.IO packets: a WebSocket or HTTP long-polling.
// Every call is made on the network thread.
class EngineIoTransport {
public:
    virtual ~EngineIoTransport() = default;

    virtual std::string_view Name() const = 0;
    virtual void Open() = 0;
    virtual void Send(std::vector<EngineIoPacket> packets) = 0;
    // Stops at once: sockets are closed and no callback runs after this.
    virtual void Close() = 0;

    // Polling learns the session id from the open packet, and the revision
    // from the framing of the first answer.
    virtual void SetSid(std::string) {}
    virtual EngineIoRevision Revision() const = 0;
    virtual void SetRevision(EngineIoRevision revision) = 0;
    virtual void SetMaxSendBytes(std::size_t) {}

    // Calls `paused` once nothing is in flight and nothing new will start
    // (the step before an upgrade). A WebSocket is paused at once.
    virtual void Pause(std::function<void()> paused) { paused(); }
};

std::shared_ptr<EngineIoTransport> MakeWebSocketTransport(TransportSetup setup);

// Polling in auto mode starts in revision 4 and switches to 3 when the first
// answer is framed the revision 3 way.
std::shared_ptr<EngineIoTransport> MakePollingTransport(TransportSetup setup, bool detectRevision);

// "EIO=4&transport=websocket&sid=..." (and "b64=1" for polling, in either revision).
std::string EngineIoQuery(EngineIoRevision revision, std::string_view transport, std::string_view sid);

// The server's refusal of a request: a JSON body {"code":N,"message":...}
// names the kind; anything else is the client's own failure.
TransportFailure FailureFromHttpAnswer(unsigned status, std::string_view body);

} // namespace pagelift
