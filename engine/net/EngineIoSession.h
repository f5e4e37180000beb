#pragma once

#include <utility>

#include "engine/net/EngineIoTransport.h"
#include "engine/net/SocketIoOptions.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagelift {

struct EngineIoHandshake {
    std::string sid;
    std::vector<std::string> upgrades;
    int pingInterval = 25000;
    int pingTimeout = 20000;
    std::size_t maxPayload = 1000000;
    // Only revision 4 servers name it (from engine.io 6.2 on).
    bool announcedMaxPayload = false;
};

struct SessionCallbacks {
    std::function<void(const EngineIoHandshake&)> onOpen;
    // Message packets only; the session handles everything else.
    std::function<void(EngineIoPacket)> onMessage;
    // Once per session, unless the owner closed it. `error` is set when the end
    // was a failure rather than the server closing cleanly.
    std::function<void(std::string reason, std::optional<SocketIoError> error)> onClose;
    // The session moved from polling to WebSocket.
    std::function<void()> onUpgrade;
};

// One Engine.IO session: the handshake, the heartbeat in the direction of the
// revision spoken, the upgrade from polling to WebSocket, and the end of the
// session. Lives on the network thread.
class EngineIoSession : public std::enable_shared_from_this<EngineIoSession> {
public:
    EngineIoSession(boost::asio::io_context& io, boost::asio::ssl::context& tls, SocketIoUrl url,
        const SocketIoOptions& options, EngineIoRevision revision, SessionCallbacks callbacks);

    void Start();
    void Send(EngineIoPacket packet);
    // Ends the session without calling back.
    void Close();
    // Ends the session as a failure: the owner hears of it through onClose.
    void Fail(std::string reason, std::optional<SocketIoError> error);

    // True when nothing has been heard for pingInterval + pingTimeout by a
    // clock that runs through device sleep: a write now would go into a dead
    // socket.
    bool Expired() const;

    // The server turned out to be a socket.io 2.x one behind a revision 4
    // WebSocket handshake: the heartbeat turns round.
    void UseRevision3Heartbeat();

    EngineIoRevision Revision() const { return revision_; }
    // A transport's handshake was answered with a refusal (an HTTP error)
    // rather than not at all.
    bool ServerRefused() const { return serverRefused_; }
    std::string_view TransportName() const;
    std::size_t MaxPayload() const { return handshake_.maxPayload; }

private:
    std::shared_ptr<EngineIoTransport> MakeTransport(bool websocket);
    void OnTransportOpen(int id);
    void OnTransportPacket(int id, EngineIoPacket packet);
    void OnTransportFailure(int id, TransportFailure failure);
    void OnTransportBytes(int id);
    void OnOpenPacket(const EngineIoPacket& packet);
    void OnSessionPacket(EngineIoPacket packet);
    void ArmDeadline();
    void WaitForDeadline(std::int64_t ms);
    void SchedulePing();
    void StartProbe();
    void OnProbePacket(const EngineIoPacket& packet);
    void AbandonProbe(const std::string& why);
    void FinishUpgrade();
    bool IsMain(int id) const { return transport_ && id == transportId_; }
    bool IsProbe(int id) const { return probe_ && id == probeId_; }

    boost::asio::io_context& io_;
    boost::asio::ssl::context& tls_;
    SocketIoUrl url_;
    SocketIoOptions options_;
    EngineIoRevision revision_;
    SessionCallbacks callbacks_;
    EngineIoHandshake handshake_;

    std::shared_ptr<EngineIoTransport> transport_;
    std::shared_ptr<EngineIoTransport> probe_;
    int transportId_ = 0;
    int probeId_ = 0;
    int nextId_ = 0;
    bool open_ = false;
    bool closed_ = false;
    bool triedWebSocketFallback_ = false;
    bool upgrading_ = false;
    bool serverRefused_ = false;
    std::vector<EngineIoPacket> held_;

    boost::asio::steady_timer deadline_;
    boost::asio::steady_timer pingTimer_;
    std::int64_t deadlineMs_ = 0;
    bool deadlineArmed_ = false;
};

} // namespace pagelift
