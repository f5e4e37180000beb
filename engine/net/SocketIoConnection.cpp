#include "engine/net/SocketIoConnection.h"

#include "engine/core/Log.h"
#include "engine/net/SocketIoJson.h"
#include "engine/net/TlsTrust.h"

#include <boost/asio/post.hpp>

#include <thread>

namespace pagelift {

namespace {

namespace asio = boost::asio;
constexpr const char* kTag = "SocketIo";
// A revision 3 server sends its join together with the handshake; a revision
// 4 one waits for the client's, up to its connect time-out (45 s by default).
constexpr std::chrono::milliseconds kOwnJoinWait { 500 };
// How long the network thread stays awake after its last piece of work:
// about what a server on the same machine takes to answer an emit, and far
// more than a main thread that answers an event at once takes to emit again.
constexpr std::chrono::microseconds kStayAwake { 100 };

SocketIoError Internal(std::string text) { return { SocketIoErrorKind::Internal, std::move(text) }; }

std::string EventName(const nlohmann::ordered_json& data)
{
    if (data.is_array() && !data.empty())
        return data[0].is_string() ? data[0].get<std::string>() : data[0].dump();
    return {};
}

std::string ConnectErrorText(const SocketIoPacket& packet)
{
    const auto& data = packet.data;
    if (data.is_string())
        return data.get<std::string>();
    if (data.is_object() && data.contains("message") && data["message"].is_string())
        return data["message"].get<std::string>();
    return packet.HasData() ? data.dump() : "connect error";
}

asio::ssl::context MakeTlsContext(const SocketIoOptions& options)
{
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_default_verify_paths();
    tls.set_verify_mode(asio::ssl::verify_peer);
    for (const std::string& file : { TlsTrust::Bundle().string(), options.extraCaFile }) {
        if (file.empty())
            continue;
        boost::system::error_code error;
        tls.load_verify_file(file, error);
        if (error)
            Log::Error(kTag, "cannot read the certificate authorities in " + file + ": " + error.message());
    }
    return tls;
}

} // namespace

SocketIoConnection::SocketIoConnection(SocketIoUrl url, SocketIoOptions options, std::shared_ptr<SocketIoSink> sink)
    : work_(asio::make_work_guard(io_))
    , tls_(MakeTlsContext(options))
    , url_(std::move(url))
    , options_(options)
    , sink_(std::move(sink))
    , backoff_(options.reconnectionDelay, options.reconnectionDelayMax, options.randomizationFactor)
    , reconnectTimer_(io_)
    , connectTimer_(io_)
    , joinTimer_(io_)
{
    if (options_.revision == EngineIoRevisionChoice::V3)
        knownRevision_ = EngineIoRevision::V3;
    if (options_.revision == EngineIoRevisionChoice::V4)
        knownRevision_ = EngineIoRevision::V4;
}

void SocketIoConnection::Run()
{
    // Handlers catch their own failures; this keeps the thread alive should
    // anything slip through.
    for (;;) {
        try {
            RunUntilStopped();
            return;
        } catch (const std::exception& error) {
            Log::Error(kTag, std::string("network thread: ") + error.what());
        }
    }
}

// After handling something the thread keeps looking for more work for a
// moment before it sleeps in the reactor: the answer to an emit from a near
// server, or the main thread's next emit, often comes within that window, and
// a thread that has gone to sleep costs a wake-up for each (tens of
// microseconds, more on a virtual machine). It yields between looks, so
// other threads of a busy CPU lose nothing, and with nothing to do for the
// whole window it sleeps: an idle connection costs no CPU, a lone round trip
// at most a few hundred microseconds of it.
void SocketIoConnection::RunUntilStopped()
{
    using Clock = std::chrono::steady_clock;
    while (io_.run_one() > 0) {
        auto until = Clock::now() + kStayAwake;
        while (Clock::now() < until) {
            if (io_.poll() > 0)
                until = Clock::now() + kStayAwake;
            else
                std::this_thread::yield();
            if (io_.stopped())
                return;
        }
    }
}

void SocketIoConnection::Open()
{
    asio::post(io_, [self = shared_from_this()] {
        if (self->state_ != State::Idle && self->state_ != State::Closed)
            return;
        self->backoff_.Reset();
        self->Connect();
    });
}

void SocketIoConnection::Emit(std::string event, SocketIoArgs args)
{
    // Emits gather here and the network thread takes them all at once: a burst
    // costs one wake-up and reaches the socket as one batch of frames.
    bool first = false;
    {
        std::lock_guard lock(emitMutex_);
        first = emits_.empty();
        emits_.emplace_back(std::move(event), std::move(args));
    }
    if (first)
        asio::post(io_, [self = shared_from_this()] { self->SendEmits(); });
}

void SocketIoConnection::SendEmits()
{
    std::vector<std::pair<std::string, SocketIoArgs>> emits;
    {
        std::lock_guard lock(emitMutex_);
        emits.swap(emits_);
    }
    for (auto& [event, args] : emits)
        Send(EventPacket(std::move(event), args));
}

SocketIoPacket SocketIoConnection::EventPacket(std::string event, const SocketIoArgs& args)
{
    SocketIoPacket packet;
    packet.type = SocketIoType::Event;
    packet.data = nlohmann::ordered_json::array({ std::move(event) });
    for (const auto& arg : args)
        packet.data.push_back(SocketIoJson::FromValue(arg));
    return packet;
}

void SocketIoConnection::SetExtraHeaders(std::vector<std::pair<std::string, std::string>> headers)
{
    asio::post(io_, [self = shared_from_this(), headers = std::move(headers)]() mutable {
        self->options_.extraHeaders = std::move(headers);
    });
}

void SocketIoConnection::HoldBufferOnReconnect()
{
    asio::post(io_, [self = shared_from_this()] { self->holdOnReconnect_ = true; });
}

void SocketIoConnection::Release(unsigned generation, SocketIoSink::Emits emits)
{
    // The connection dropped again before the handlers had run: their emits
    // wait at the head of the buffer, and the handlers run again after the
    // next reconnection.
    if (generation != generation_ || state_ != State::Connected) {
        for (auto it = emits.rbegin(); it != emits.rend(); ++it)
            buffer_.push_front(EventPacket(std::move(it->first), it->second));
        return;
    }
    held_ = false;
    for (auto& [event, args] : emits)
        Send(EventPacket(std::move(event), args));
    Flush();
}

void SocketIoConnection::Close()
{
    asio::post(io_, [self = shared_from_this()] {
        bool wasConnected = self->state_ == State::Connected;
        self->state_ = State::Closed;
        self->held_ = false;
        self->connected_ = false;
        self->reconnectTimer_.cancel();
        self->connectTimer_.cancel();
        if (self->session_)
            self->session_->Close();
        self->session_.reset();
        ++self->generation_;
        if (wasConnected)
            self->sink_->Disconnected("io client disconnect");
    });
}

void SocketIoConnection::Shutdown()
{
    asio::post(io_, [self = shared_from_this()] {
        self->state_ = State::Closed;
        self->connected_ = false;
        self->reconnectTimer_.cancel();
        self->connectTimer_.cancel();
        if (self->session_)
            self->session_->Close();
        self->session_.reset();
        // With the sockets closed and the timers cancelled, the loop runs dry
        // and the thread ends; every pending handler completes, so nothing
        // is left holding the connection.
        self->work_.reset();
    });
}

EngineIoRevision SocketIoConnection::StartRevision() const
{
    return knownRevision_.value_or(EngineIoRevision::V4);
}

void SocketIoConnection::Connect()
{
    state_ = State::Connecting;
    engineOpened_ = false;
    std::weak_ptr<SocketIoConnection> weak = weak_from_this();
    // Reports of a session that has since been replaced are dropped.
    unsigned generation = ++generation_;
    auto live = [weak, generation]() -> std::shared_ptr<SocketIoConnection> {
        auto self = weak.lock();
        return self && self->generation_ == generation ? self : nullptr;
    };
    SessionCallbacks callbacks {
        [live](const EngineIoHandshake& handshake) { if (auto self = live()) self->OnEngineOpen(handshake); },
        [live](EngineIoPacket packet) { if (auto self = live()) self->OnEngineMessage(std::move(packet)); },
        [live](std::string reason, std::optional<SocketIoError> error) { if (auto self = live()) self->OnEngineClose(std::move(reason), std::move(error)); },
        [live] { if (auto self = live()) self->Publish(); },
    };
    session_ = std::make_shared<EngineIoSession>(io_, tls_, url_, options_, StartRevision(), std::move(callbacks));

    connectTimer_.expires_after(options_.connectTimeout);
    connectTimer_.async_wait([live](const boost::system::error_code& error) {
        auto self = live();
        if (!error && self && self->state_ == State::Connecting)
            self->Drop("connect timeout", Internal("connect timeout"));
    });
    session_->Start();
}

// Revision 4 servers wait for the client to join the namespace; revision 3
// servers join it by themselves and announce it, and take a join from the
// client for a second socket. Polling tells the revisions apart by the
// framing of the handshake, and so does a handshake that names maxPayload
// (revision 4 only); otherwise (a WebSocket to an unknown server) the client
// waits a moment for the server's own join before sending its own.
void SocketIoConnection::OnEngineOpen(const EngineIoHandshake& handshake)
{
    engineOpened_ = true;
    Publish();
    if (session_->Revision() == EngineIoRevision::V3) {
        knownRevision_ = EngineIoRevision::V3;
        return;
    }
    bool sure = knownRevision_ == EngineIoRevision::V4 || handshake.announcedMaxPayload || session_->TransportName() == "polling";
    if (sure) {
        knownRevision_ = EngineIoRevision::V4;
        JoinNamespace();
        return;
    }
    joinTimer_.expires_after(kOwnJoinWait);
    joinTimer_.async_wait([weak = weak_from_this(), generation = generation_](const boost::system::error_code& error) {
        auto self = weak.lock();
        if (!error && self && self->generation_ == generation && self->state_ == State::Connecting)
            self->JoinNamespace();
    });
}

void SocketIoConnection::JoinNamespace()
{
    SocketIoPacket join;
    join.type = SocketIoType::Connect;
    Write(join);
}

void SocketIoConnection::OnEngineMessage(EngineIoPacket packet)
{
    if (packet.binary) {
        if (!assembler_.Pending()) {
            Drop("parse error", Internal("binary data without a binary packet"));
            return;
        }
        if (auto whole = assembler_.Add(std::move(packet.data)))
            OnPacket(std::move(*whole));
        return;
    }
    if (assembler_.Pending()) {
        Drop("parse error", Internal("text packet while binary attachments are pending"));
        return;
    }
    auto decoded = SocketIoCodec::Decode(packet.data);
    if (!decoded) {
        Drop("parse error", Internal("malformed Socket.IO packet (" + decoded.error + "): " + packet.data.substr(0, 80)));
        return;
    }
    SocketIoPacket& sio = *decoded.value;
    bool binary = sio.type == SocketIoType::BinaryEvent || sio.type == SocketIoType::BinaryAck;
    if (binary && sio.attachments > 0) {
        if (auto error = assembler_.Start(std::move(sio)))
            Drop("parse error", Internal("malformed binary packet: " + *error));
        return;
    }
    if (binary)
        sio.type = sio.type == SocketIoType::BinaryEvent ? SocketIoType::Event : SocketIoType::Ack;
    OnPacket(std::move(sio));
}

void SocketIoConnection::OnEngineClose(std::string reason, std::optional<SocketIoError> error)
{
    Drop(std::move(reason), std::move(error));
}

void SocketIoConnection::OnPacket(SocketIoPacket packet)
{
    if (packet.nsp != "/")
        return;
    switch (packet.type) {
    case SocketIoType::Connect:
        OnNamespaceConnect(packet);
        return;
    case SocketIoType::Disconnect:
        Drop("io server disconnect", std::nullopt);
        return;
    case SocketIoType::ConnectError:
        Drop("connect error", SocketIoError { SocketIoErrorKind::Custom, ConnectErrorText(packet) });
        return;
    case SocketIoType::Event:
    case SocketIoType::BinaryEvent:
        OnEvent(packet);
        return;
    case SocketIoType::Ack:
    case SocketIoType::BinaryAck:
        // The client asks for no acknowledgements, so any that come are for
        // nobody.
        return;
    }
}

void SocketIoConnection::OnNamespaceConnect(const SocketIoPacket& packet)
{
    if (state_ != State::Connecting)
        return;
    // A revision 4 handshake answered without a namespace session id comes
    // from a socket.io 2.x server: from now on the client pings.
    bool hasSid = packet.data.is_object() && packet.data.contains("sid");
    joinTimer_.cancel();
    if (session_->Revision() == EngineIoRevision::V4 && !hasSid) {
        session_->UseRevision3Heartbeat();
        knownRevision_ = EngineIoRevision::V3;
    } else if (hasSid) {
        knownRevision_ = EngineIoRevision::V4;
    }
    state_ = State::Connected;
    connected_ = true;
    connectTimer_.cancel();
    unsigned attempts = backoff_.Attempts();
    backoff_.Reset();
    Publish();
    held_ = attempts > 0 && holdOnReconnect_;
    if (!held_)
        Flush();
    sink_->Connected();
    if (attempts == 0)
        return;
    SocketIoSink::Release release;
    if (held_) {
        release = [weak = weak_from_this(), generation = generation_](SocketIoSink::Emits emits) {
            if (auto self = weak.lock()) {
                asio::post(self->io_, [self, generation, emits = std::move(emits)]() mutable {
                    self->Release(generation, std::move(emits));
                });
            }
        };
    }
    sink_->Reconnected(attempts, std::move(release));
}

void SocketIoConnection::OnEvent(const SocketIoPacket& packet)
{
    SocketIoArgs args;
    args.reserve(packet.data.size() - 1);
    for (std::size_t i = 1; i < packet.data.size(); ++i)
        args.push_back(SocketIoJson::ToValue(packet.data[i]));
    sink_->Event(EventName(packet.data), std::move(args));
}

void SocketIoConnection::Drop(std::string reason, std::optional<SocketIoError> error)
{
    if (state_ != State::Connecting && state_ != State::Connected)
        return;
    bool wasConnected = state_ == State::Connected;
    held_ = false;
    // A server that answered the handshake with a refusal may have changed
    // (say, to one that no longer takes revision 3): the next attempt finds
    // the revision again. One that did not answer at all (a restart under
    // way) is the same server still.
    if (!engineOpened_ && options_.revision == EngineIoRevisionChoice::Auto && session_->ServerRefused())
        knownRevision_.reset();
    joinTimer_.cancel();
    ++generation_;
    session_->Close();
    // Drop often runs inside one of the session's own callbacks: it is
    // destroyed later, not under its own feet.
    asio::post(io_, [old = std::move(session_)] {});
    assembler_.Reset();
    connected_ = false;
    connectTimer_.cancel();
    Log::Info(kTag, "connection lost: " + reason);
    if (error)
        sink_->Failed(std::move(*error));
    if (wasConnected)
        sink_->Disconnected(std::move(reason));
    ScheduleReconnect();
}

void SocketIoConnection::ScheduleReconnect()
{
    if (!options_.reconnection) {
        state_ = State::Idle;
        return;
    }
    state_ = State::Waiting;
    auto delay = backoff_.Next();
    Log::Info(kTag, "reconnecting in " + std::to_string(delay.count()) + " ms (attempt " + std::to_string(backoff_.Attempts()) + ")");
    reconnectTimer_.expires_after(delay);
    reconnectTimer_.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
        auto self = weak.lock();
        if (!error && self && self->state_ == State::Waiting)
            self->Connect();
    });
}

void SocketIoConnection::Send(SocketIoPacket packet)
{
    if (state_ != State::Connected || held_) {
        Buffer(std::move(packet));
        return;
    }
    // A phone that slept past the heartbeat window holds a dead socket that
    // still looks open: the emit waits for the reconnection instead.
    if (session_->Expired()) {
        Buffer(std::move(packet));
        Drop("ping timeout", Internal("ping timeout (noticed before a write)"));
        return;
    }
    Write(packet);
}

void SocketIoConnection::Write(const SocketIoPacket& packet)
{
    auto encoded = SocketIoCodec::Encode(packet);
    std::size_t limit = session_->MaxPayload();
    std::size_t size = encoded.text.size() + 1;
    for (const auto& attachment : encoded.attachments)
        size = std::max(size, attachment.size());
    if (size > limit) {
        // The server would drop the whole connection for it, and again after
        // every reconnect; refusing the one emit keeps the rest flowing.
        sink_->Failed(Internal("emit \"" + EventName(packet.data) + "\" of " + std::to_string(size)
            + " bytes is over the server's limit of " + std::to_string(limit) + " bytes; dropped"));
        return;
    }
    session_->Send({ EngineIoType::Message, std::move(encoded.text), false });
    for (auto& attachment : encoded.attachments)
        session_->Send({ EngineIoType::Message, std::move(attachment), true });
}

void SocketIoConnection::Buffer(SocketIoPacket packet)
{
    if (options_.sendBufferLimit == 0)
        return;
    if (buffer_.size() >= options_.sendBufferLimit) {
        std::string dropped = EventName(buffer_.front().data);
        buffer_.pop_front();
        sink_->Failed(Internal("send buffer full (" + std::to_string(options_.sendBufferLimit)
            + " emits waiting for the connection): dropped the oldest, \"" + dropped + "\""));
    }
    buffer_.push_back(std::move(packet));
}

void SocketIoConnection::Flush()
{
    while (!buffer_.empty() && state_ == State::Connected) {
        SocketIoPacket packet = std::move(buffer_.front());
        buffer_.pop_front();
        Write(packet);
    }
}

void SocketIoConnection::Publish()
{
    if (!session_)
        return;
    revision_ = static_cast<int>(session_->Revision());
    onWebSocket_ = session_->TransportName() == "websocket";
}

} // namespace pagelift
