#pragma once

#include <utility>

#include "engine/net/Backoff.h"
#include "engine/net/EngineIoSession.h"
#include "engine/net/SocketIoSink.h"
#include "engine/net/socketio-codec/SocketIoCodec.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace pagelift {

// The manager of the one connection to the root namespace: it opens Engine.IO
// sessions, joins the namespace, turns packets into events, keeps emits made
// while disconnected and reconnects with backoff after every drop. All of it
// runs on the client's network thread; the public calls only post work there.
class SocketIoConnection : public std::enable_shared_from_this<SocketIoConnection> {
public:
    SocketIoConnection(SocketIoUrl url, SocketIoOptions options, std::shared_ptr<SocketIoSink> sink);

    // The body of the network thread.
    void Run();

    // Any thread.
    void Open();
    void Emit(std::string event, SocketIoArgs args);
    void Close();
    // Headers of the handshakes from the next connection attempt on.
    void SetExtraHeaders(std::vector<std::pair<std::string, std::string>> headers);
    // After every reconnection the buffered emits wait until the sink's
    // release comes back.
    void HoldBufferOnReconnect();
    // Ends the network thread's loop soon after.
    void Shutdown();

    bool Connected() const { return connected_; }
    int Revision() const { return revision_; }
    bool OnWebSocket() const { return onWebSocket_; }

private:
    enum class State { Idle, Connecting, Connected, Waiting, Closed };

    void RunUntilStopped();
    void SendEmits();
    void Release(unsigned generation, SocketIoSink::Emits emits);
    static SocketIoPacket EventPacket(std::string event, const SocketIoArgs& args);
    void Connect();
    void OnEngineOpen(const EngineIoHandshake& handshake);
    void OnEngineMessage(EngineIoPacket packet);
    void OnEngineClose(std::string reason, std::optional<SocketIoError> error);
    void OnPacket(SocketIoPacket packet);
    void OnNamespaceConnect(const SocketIoPacket& packet);
    void JoinNamespace();
    void OnEvent(const SocketIoPacket& packet);
    void Drop(std::string reason, std::optional<SocketIoError> error);
    void ScheduleReconnect();
    void Send(SocketIoPacket packet);
    void Write(const SocketIoPacket& packet);
    void Buffer(SocketIoPacket packet);
    void Flush();
    void Publish();
    EngineIoRevision StartRevision() const;

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::ssl::context tls_;
    SocketIoUrl url_;
    SocketIoOptions options_;
    std::shared_ptr<SocketIoSink> sink_;

    State state_ = State::Idle;
    std::shared_ptr<EngineIoSession> session_;
    unsigned generation_ = 0;
    bool engineOpened_ = false;
    SocketIoBinaryAssembler assembler_;
    std::deque<SocketIoPacket> buffer_;
    std::mutex emitMutex_;
    std::vector<std::pair<std::string, SocketIoArgs>> emits_;
    Backoff backoff_;
    boost::asio::steady_timer reconnectTimer_;
    boost::asio::steady_timer connectTimer_;
    // The wait for a revision 3 server's own join, over a WebSocket.
    boost::asio::steady_timer joinTimer_;
    // Found once per client and kept across reconnections and their refused
    // retries: only a server that answered a handshake with a refusal is
    // asked again. Over a WebSocket it is known only from the namespace join.
    std::optional<EngineIoRevision> knownRevision_;
    // While held, emits go to the buffer even when connected: the rejoin
    // handlers' emits go first.
    bool holdOnReconnect_ = false;
    bool held_ = false;

    std::atomic<bool> connected_ { false };
    std::atomic<int> revision_ { 0 };
    std::atomic<bool> onWebSocket_ { false };
};

} // namespace pagelift
