/*
 * Runs one Engine.IO session over polling, WebSocket, or a switch from the first to the second.
 * Start opens the main transport, whose first packet must be the handshake; later packets feed the
 * heartbeat, the message callback or a failure. If the server offers WebSocket, a second transport
 * probes it, and on success polling is paused, writes are held back and the probe becomes the main
 * transport. Transport callbacks carry an id, so late ones from a replaced transport are ignored.
 * Failures that end the session go through Fail, which closes everything before reporting it.
 */
#include "engine/net/EngineIoSession.h"

#include "engine/core/Log.h"
#include "engine/net/BootClock.h"

#include <boost/asio/ssl/context.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace pagelift {

namespace {

constexpr const char* kTag = "SocketIo";

// Parses without exceptions: malformed text gives a value that is not an object, and so no
// handshake. Only `sid` is required.
std::optional<EngineIoHandshake> ParseHandshake(std::string_view text)
{
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("sid") || !json["sid"].is_string())
        return std::nullopt;
    EngineIoHandshake handshake;
    handshake.sid = json["sid"].get<std::string>();
    if (json.contains("upgrades") && json["upgrades"].is_array()) {
        for (const auto& upgrade : json["upgrades"]) {
            if (upgrade.is_string())
                handshake.upgrades.push_back(upgrade.get<std::string>());
        }
    }
    // Keeps the field's default when the key is missing, zero, negative or not a whole number.
    // Larger values are capped at 1 << 30 before the cast.
    auto readPositive = [&](const char* key, auto& field) {
        if (json.contains(key) && json[key].is_number_unsigned() && json[key].template get<std::uint64_t>() > 0)
            field = static_cast<std::remove_reference_t<decltype(field)>>(
                std::min<std::uint64_t>(json[key].template get<std::uint64_t>(), 1u << 30));
    };
    readPositive("pingInterval", handshake.pingInterval);
    readPositive("pingTimeout", handshake.pingTimeout);
    readPositive("maxPayload", handshake.maxPayload);
    handshake.announcedMaxPayload = json.contains("maxPayload");
    return handshake;
}

SocketIoError Internal(std::string text) { return { SocketIoErrorKind::Internal, std::move(text) }; }

} // namespace

EngineIoSession::EngineIoSession(boost::asio::io_context& io, boost::asio::ssl::context& tls, SocketIoUrl url,
    const SocketIoOptions& options, EngineIoRevision revision, SessionCallbacks callbacks)
    : io_(io)
    , tls_(tls)
    , url_(std::move(url))
    , options_(options)
    , revision_(revision)
    , callbacks_(std::move(callbacks))
    , deadline_(io)
    , pingTimer_(io)
{
}

void EngineIoSession::Start()
{
    transport_ = MakeTransport(options_.transports == SocketIoTransportChoice::WebSocket);
    // MakeTransport has just advanced `nextId_` to the new transport's id. It is recorded before
    // Open, so that the first callback is already recognised.
    transportId_ = nextId_;
    transport_->Open();
    // Until the handshake, the connect time-out of the owner bounds the wait.
}

// The callbacks hold only a weak reference, so a transport does not keep its session alive. This
// needs the session to be owned by a shared_ptr before Start. Once the session is open, a new
// transport is given its sid and so joins it instead of starting another.
std::shared_ptr<EngineIoTransport> EngineIoSession::MakeTransport(bool websocket)
{
    int id = ++nextId_;
    std::weak_ptr<EngineIoSession> weak = weak_from_this();
    TransportCallbacks callbacks {
        [weak, id] { if (auto self = weak.lock()) self->OnTransportOpen(id); },
        [weak, id](EngineIoPacket packet) { if (auto self = weak.lock()) self->OnTransportPacket(id, std::move(packet)); },
        [weak, id](TransportFailure failure) { if (auto self = weak.lock()) self->OnTransportFailure(id, std::move(failure)); },
        [weak, id] { if (auto self = weak.lock()) self->OnTransportBytes(id); },
    };
    TransportSetup setup { io_, tls_, url_, revision_, open_ ? handshake_.sid : std::string(), 0, std::move(callbacks), options_.extraHeaders };
    setup.maxReceiveBytes = std::max<std::size_t>(handshake_.maxPayload, 1000000);
    setup.connectTimeout = options_.connectTimeout;
    if (websocket)
        return MakeWebSocketTransport(std::move(setup));
    // Detection is left to polling, and only while the revision is still open to choice;
    // OnOpenPacket reads back what was found.
    bool detect = options_.revision == EngineIoRevisionChoice::Auto && revision_ == EngineIoRevision::V4;
    return MakePollingTransport(std::move(setup), detect);
}

void EngineIoSession::OnTransportOpen(int id)
{
    if (IsProbe(id))
        probe_->Send({ { EngineIoType::Ping, "probe", false } });
}

void EngineIoSession::OnTransportPacket(int id, EngineIoPacket packet)
{
    if (closed_)
        return;
    if (IsProbe(id)) {
        // Once the switch has begun, packets on the probe are ignored until FinishUpgrade makes it
        // the main transport.
        if (!upgrading_)
            OnProbePacket(packet);
        return;
    }
    if (!IsMain(id))
        return;
    if (!open_) {
        OnOpenPacket(packet);
        return;
    }
    OnSessionPacket(std::move(packet));
}

// Part of a packet is news from the server as much as a whole one: a long
// answer on a slow link keeps the session alive while its bytes come.
void EngineIoSession::OnTransportBytes(int id)
{
    if (open_ && !closed_ && IsMain(id))
        ArmDeadline();
}

void EngineIoSession::OnTransportFailure(int id, TransportFailure failure)
{
    if (closed_)
        return;
    if (IsProbe(id)) {
        AbandonProbe(failure.message);
        return;
    }
    if (!IsMain(id))
        return;
    serverRefused_ = serverRefused_ || failure.answered;
    // A server that refuses polling may still take a WebSocket.
    bool mayFallBack = !open_ && failure.kind == SocketIoErrorKind::UnknownTransport
        && options_.transports == SocketIoTransportChoice::PollingThenWebSocket && !triedWebSocketFallback_;
    // Tried at most once, and only before the handshake. The WebSocket gets a new id, so anything
    // the polling transport still reports is dropped.
    if (mayFallBack) {
        triedWebSocketFallback_ = true;
        Log::Info(kTag, "server refuses polling; trying WebSocket");
        transport_ = MakeTransport(true);
        transportId_ = nextId_;
        transport_->Open();
        return;
    }
    Fail("transport error", SocketIoError { failure.kind, failure.message });
}

void EngineIoSession::OnOpenPacket(const EngineIoPacket& packet)
{
    auto handshake = packet.type == EngineIoType::Open ? ParseHandshake(packet.data) : std::nullopt;
    if (!handshake) {
        Fail("parse error", Internal("expected an Engine.IO open packet, got \"" + EngineIoCodec::EncodeTextFrame(packet).substr(0, 80) + "\""));
        return;
    }
    handshake_ = *handshake;
    open_ = true;
    // Taken from the transport, which may have settled on another revision than the one asked for.
    revision_ = transport_->Revision();
    transport_->SetSid(handshake_.sid);
    transport_->SetMaxSendBytes(handshake_.maxPayload);
    ArmDeadline();
    // In revision 3 the client sends the pings; in revision 4 it only answers them.
    if (revision_ == EngineIoRevision::V3)
        SchedulePing();
    callbacks_.onOpen(handshake_);
    bool offered = std::find(handshake_.upgrades.begin(), handshake_.upgrades.end(), "websocket") != handshake_.upgrades.end();
    // The owner may have closed the session inside onOpen, hence the check of `closed_` before
    // probing.
    if (!closed_ && offered && transport_->Name() == "polling" && options_.transports == SocketIoTransportChoice::PollingThenWebSocket)
        StartProbe();
}

void EngineIoSession::OnSessionPacket(EngineIoPacket packet)
{
    ArmDeadline();
    bool v4 = revision_ == EngineIoRevision::V4;
    switch (packet.type) {
    case EngineIoType::Ping:
        // Revision 4: the server pings and the client answers at once, ahead of
        // anything queued. Revision 3: a ping from the server is wrong.
        if (!v4) {
            Fail("parse error", Internal("ping from the server in a revision 3 session"));
            return;
        }
        transport_->Send({ { EngineIoType::Pong, packet.data, false } });
        return;
    case EngineIoType::Pong:
        if (v4) {
            Fail("parse error", Internal("pong from the server in a revision 4 session"));
            return;
        }
        // The next ping is timed from this pong, so there is never a second ping while one is
        // unanswered. If no pong or other data comes, the deadline ends the session.
        SchedulePing();
        return;
    case EngineIoType::Message:
        // The limit never falls below 1000000 bytes: with a maxPayload of 100000, a message of
        // 500000 bytes is still accepted. MakeTransport sets the same limit for receiving.
        if (packet.data.size() > std::max<std::size_t>(handshake_.maxPayload, 1000000)) {
            Fail("parse error", Internal("message of " + std::to_string(packet.data.size()) + " bytes, over maxPayload"));
            return;
        }
        callbacks_.onMessage(std::move(packet));
        return;
    case EngineIoType::Close:
        Fail("transport close", std::nullopt);
        return;
    case EngineIoType::Noop:
        return;
    case EngineIoType::Open:
    case EngineIoType::Upgrade:
        Fail("parse error", Internal("unexpected Engine.IO packet type " + std::to_string(static_cast<int>(packet.type))));
        return;
    }
}

void EngineIoSession::ArmDeadline()
{
    deadlineMs_ = BootClockMs() + handshake_.pingInterval + handshake_.pingTimeout;
    // Every received packet moves the deadline; the timer is not re-armed for
    // each one (that would cost a cancelled wait per packet) but checks, when
    // it fires, whether the deadline moved meanwhile.
    if (!deadlineArmed_)
        WaitForDeadline(handshake_.pingInterval + handshake_.pingTimeout);
}

// Waits again for whatever is left. With an interval of 25 s and a time-out of 20 s, the first
// wait is 45 s; if a packet came at 30 s, the deadline is now 75 s, and the timer firing at 45 s
// waits another 30 s. `deadlineArmed_` stays set, as this chain goes on until the session closes.
void EngineIoSession::WaitForDeadline(std::int64_t ms)
{
    deadlineArmed_ = true;
    deadline_.expires_after(std::chrono::milliseconds(ms));
    deadline_.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
        auto self = weak.lock();
        if (error || !self || self->closed_)
            return;
        std::int64_t left = self->deadlineMs_ - BootClockMs();
        if (left > 0)
            self->WaitForDeadline(left);
        else
            self->Fail("ping timeout", Internal("ping timeout"));
    });
}

void EngineIoSession::SchedulePing()
{
    // Setting a new expiry cancels a wait still pending, whose handler then sees an error and
    // sends nothing. So there is one ping timer at a time.
    pingTimer_.expires_after(std::chrono::milliseconds(handshake_.pingInterval));
    pingTimer_.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
        auto self = weak.lock();
        if (!error && self && !self->closed_ && self->revision_ == EngineIoRevision::V3)
            self->transport_->Send({ { EngineIoType::Ping, "", false } });
    });
}

// Switches a running session to client pings. It needs Start to have run, since it uses the
// transport unchecked; a repeated call changes nothing and does not restart the ping timer.
void EngineIoSession::UseRevision3Heartbeat()
{
    if (revision_ == EngineIoRevision::V3)
        return;
    revision_ = EngineIoRevision::V3;
    transport_->SetRevision(revision_);
    SchedulePing();
}

void EngineIoSession::StartProbe()
{
    probe_ = MakeTransport(true);
    probeId_ = nextId_;
    probe_->Open();
}

void EngineIoSession::OnProbePacket(const EngineIoPacket& packet)
{
    if (packet.type != EngineIoType::Pong || packet.data != "probe") {
        AbandonProbe("probe answered with \"" + EngineIoCodec::EncodeTextFrame(packet).substr(0, 40) + "\"");
        return;
    }
    // Writes wait in `held_` from here until the WebSocket takes over, so that
    // nothing is sent on both transports or lost between them.
    upgrading_ = true;
    // The switch waits for polling to come to rest, and is dropped if the session was closed
    // meanwhile.
    transport_->Pause([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && !self->closed_)
            self->FinishUpgrade();
    });
}

void EngineIoSession::FinishUpgrade()
{
    // The upgrade packet must go first on the WebSocket, ahead of the held writes, as it tells the
    // server to move the session over.
    probe_->Send({ { EngineIoType::Upgrade, "", false } });
    transport_->Close();
    transport_ = std::move(probe_);
    // The former probe's id becomes the main one, so its packets now reach OnSessionPacket; 0
    // means that no probe is running.
    transportId_ = std::exchange(probeId_, 0);
    // The revision may have changed after the probe was made, through UseRevision3Heartbeat.
    transport_->SetRevision(revision_);
    upgrading_ = false;
    // Held packets leave in the order they were given, in one batch.
    if (!held_.empty())
        transport_->Send(std::exchange(held_, {}));
    if (callbacks_.onUpgrade)
        callbacks_.onUpgrade();
}

void EngineIoSession::AbandonProbe(const std::string& why)
{
    // Once polling is paused for the switch there is no way back to it.
    if (upgrading_) {
        Fail("transport error", Internal("upgrade failed: " + why));
        return;
    }
    Log::Warning(kTag, "upgrade error, staying on polling: " + why);
    probe_->Close();
    probe_.reset();
    // With the id cleared, late callbacks of the closed probe no longer count as the probe's.
    probeId_ = 0;
}

// Packets given before Start or after closing are dropped without a report.
void EngineIoSession::Send(EngineIoPacket packet)
{
    if (closed_ || !transport_)
        return;
    if (upgrading_) {
        held_.push_back(std::move(packet));
        return;
    }
    transport_->Send({ std::move(packet) });
}

void EngineIoSession::Close()
{
    if (closed_)
        return;
    // Set before the transports are closed, so that anything they report while closing is ignored.
    // Calling Close directly does not invoke onClose; only Fail does.
    closed_ = true;
    deadline_.cancel();
    pingTimer_.cancel();
    if (transport_)
        transport_->Close();
    if (probe_)
        probe_->Close();
}

void EngineIoSession::Fail(std::string reason, std::optional<SocketIoError> error)
{
    if (closed_)
        return;
    // Closing first means that onClose finds the session already shut, and that a second failure
    // cannot report again.
    Close();
    callbacks_.onClose(std::move(reason), std::move(error));
}

// Compares with the boot clock directly, so it can be true after a sleep before the deadline timer
// has fired. Before the handshake there is no deadline, and the answer is false.
bool EngineIoSession::Expired() const
{
    return open_ && BootClockMs() > deadlineMs_;
}

std::string_view EngineIoSession::TransportName() const
{
    return transport_ ? transport_->Name() : std::string_view();
}

} // namespace pagelift
