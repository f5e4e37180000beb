// The WebSocket transport: one Engine.IO packet per frame, text or binary.
// Written once as a template over the layer under the WebSocket (TCP or TLS).

#include "engine/net/EngineIoTransport.h"
#include "engine/net/SocketIoStreams.h"

#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <deque>
#include <optional>
#include <type_traits>

namespace pagelift {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

// A packet already encoded for the wire, waiting in the outbox; the flag selects the WebSocket
// message type.
struct Frame {
    std::string bytes;
    bool binary = false;
};

// Open spawns Run, which shakes hands, reports onOpen and then reads until the transport closes.
// Send merely queues, and one WriteLoop at a time drains the queue. The flags and the outbox have
// no lock, so calls from outside must be serialized with the handlers of setup_.io.
template <class Next>
class WebSocketTransport final : public EngineIoTransport, public std::enable_shared_from_this<WebSocketTransport<Next>> {
public:
    explicit WebSocketTransport(TransportSetup setup)
        : setup_(std::move(setup))
    {
        if constexpr (std::is_same_v<Next, streams::Tls>)
            ws_.emplace(setup_.io, setup_.tls);
        else
            ws_.emplace(setup_.io);
    }

    std::string_view Name() const override { return "websocket"; }
    EngineIoRevision Revision() const override { return setup_.revision; }
    void SetRevision(EngineIoRevision revision) override { setup_.revision = revision; }

    void Open() override
    {
        // The coroutine holds a shared_ptr to the transport, so the object outlives its pending
        // operations. This requires an object owned by a shared_ptr, as MakeWebSocketTransport
        // creates.
        asio::co_spawn(setup_.io, Run(this->shared_from_this()), asio::detached);
    }

    void Send(std::vector<EngineIoPacket> packets) override
    {
        for (auto& packet : packets) {
            // Encoded now, with the current revision: a later SetRevision does not alter binary
            // frames already queued. Frames queued before the handshake is done wait in the
            // outbox.
            if (packet.binary)
                outbox_.push_back({ EngineIoCodec::EncodeBinaryFrame(packet, setup_.revision), true });
            else
                outbox_.push_back({ EngineIoCodec::EncodeTextFrame(packet), false });
        }
        StartWriting();
    }

    void Close() override
    {
        if (closed_)
            return;
        // Set before the socket closes: pending reads and writes then end with an error, which
        // Fail ignores because of this flag. No WebSocket closing handshake is sent.
        closed_ = true;
        beast::error_code ignored;
        streams::Tcp(NextLayer()).socket().close(ignored);
    }

private:
    Next& NextLayer() { return ws_->next_layer(); }

    static asio::awaitable<void> Run(std::shared_ptr<WebSocketTransport> self)
    {
        try {
            auto refused = co_await self->Handshake();
            if (refused) {
                self->Fail(std::move(*refused));
                co_return;
            }
            // Close may have been called during the handshake; onOpen must not follow it.
            if (self->closed_)
                co_return;
            // Set before onOpen, so packets sent from inside the callback start the writer. The
            // StartWriting below picks up frames queued earlier and does nothing if a writer is
            // already running.
            self->open_ = true;
            self->setup_.callbacks.onOpen();
            self->StartWriting();
            co_await self->ReadLoop();
        } catch (const boost::system::system_error& error) {
            self->Fail({ SocketIoErrorKind::Internal, error.code().message() });
        }
    }

    // The server's refusal of the upgrade, or nothing once the WebSocket is up.
    asio::awaitable<std::optional<TransportFailure>> Handshake()
    {
        co_await streams::Open(NextLayer(), setup_.url, setup_.connectTimeout, closed_);
        // The WebSocket stream's own timeouts take over from here; a deadline left on the TCP
        // stream would cut the open connection. The suggested client settings limit the handshake
        // but not idle time.
        streams::Tcp(NextLayer()).expires_never();
        ws_->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_->set_option(websocket::stream_base::decorator([headers = setup_.headers](websocket::request_type& request) {
            // The set call replaces a field of the same name, so the last of two equal names in
            // the setup wins.
            for (const auto& [name, value] : headers)
                request.set(name, value);
        }));
        // A message above this size fails the read, which Run's catch turns into a failure of the
        // transport.
        ws_->read_message_max(setup_.maxReceiveBytes);
        std::string target = setup_.url.Target(EngineIoQuery(setup_.revision, "websocket", setup_.sid));
        websocket::response_type answer;
        beast::error_code error;
        co_await ws_->async_handshake(answer, setup_.url.HostHeader(), target,
            asio::redirect_error(asio::use_awaitable, error));
        // The error arrives as a value here, so a server that answers with ordinary HTTP instead
        // of upgrading can be reported from its status and body. Other errors are thrown on to
        // Run.
        if (error == websocket::error::upgrade_declined)
            co_return FailureFromHttpAnswer(answer.result_int(), answer.body());
        if (error)
            throw boost::system::system_error(error);
        co_return std::nullopt;
    }

    asio::awaitable<void> ReadLoop()
    {
        beast::flat_buffer buffer;
        while (!closed_) {
            // Read piece by piece, so that a long message tells the session of
            // each piece rather than only of the whole.
            do {
                // A limit of 0 lets Beast choose the size of the piece.
                co_await ws_->async_read_some(buffer, 0, asio::use_awaitable);
                if (closed_)
                    co_return;
                // The last piece is left to onPacket: a message read in three pieces gives two
                // onBytes calls, and one read whole gives none.
                if (!ws_->is_message_done() && setup_.callbacks.onBytes)
                    setup_.callbacks.onBytes();
            } while (!ws_->is_message_done());
            std::string_view bytes(static_cast<const char*>(buffer.data().data()), buffer.size());
            auto packet = ws_->got_text() ? EngineIoCodec::DecodeTextFrame(bytes)
                                         : EngineIoCodec::DecodeBinaryFrame(bytes, setup_.revision);
            // Empties the buffer, since the next message would otherwise be appended to this one.
            // The view above must not be used past this point.
            buffer.consume(buffer.size());
            if (!packet) {
                Fail({ SocketIoErrorKind::Internal, "malformed frame: " + packet.error });
                co_return;
            }
            setup_.callbacks.onPacket(std::move(*packet.value));
        }
    }

    void StartWriting()
    {
        if (writing_ || !open_ || closed_ || outbox_.empty())
            return;
        // Set before the spawn, because the coroutine may start later and a second Send in between
        // would spawn another loop; Beast allows one outstanding write per stream.
        writing_ = true;
        asio::co_spawn(setup_.io, WriteLoop(this->shared_from_this()), asio::detached);
    }

    static asio::awaitable<void> WriteLoop(std::shared_ptr<WebSocketTransport> self)
    {
        bool corked = false;
        try {
            while (!self->closed_ && !self->outbox_.empty()) {
                // With several frames waiting, the kernel gathers them into
                // full segments until the queue runs dry: a burst of small
                // emits costs the server far fewer reads. A lone frame goes
                // out at once.
                if (!corked && self->outbox_.size() > 1)
                    corked = self->SetCork(true);
                Frame& frame = self->outbox_.front();
                self->ws_->binary(frame.binary);
                // The buffer does not own its bytes, so the frame stays at the front until the
                // write completes. Send may append meanwhile, as a deque's push_back leaves
                // references to its elements valid.
                co_await self->ws_->async_write(asio::buffer(frame.bytes), asio::use_awaitable);
                self->outbox_.pop_front();
            }
        } catch (const boost::system::system_error& error) {
            self->Fail({ SocketIoErrorKind::Internal, "write failed: " + error.code().message() });
        }
        // Removing the cork releases a partly filled segment at once. After Close there is no
        // socket left to set it on.
        if (corked && !self->closed_)
            self->SetCork(false);
        // Nothing suspends between finding the queue empty and this line, so a frame queued later
        // starts a new loop instead of being stranded.
        self->writing_ = false;
    }

    bool SetCork(bool on)
    {
#ifdef TCP_CORK
        int value = on ? 1 : 0;
        auto& socket = streams::Tcp(NextLayer()).socket();
        // Failure is harmless to the data: the caller's flag stays false and frames go out without
        // being gathered.
        return ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_CORK, &value, sizeof value) == 0;
#else
        (void)on;
        return false;
#endif
    }

    void Fail(TransportFailure failure)
    {
        if (closed_)
            return;
        // Closing first means onFailure sees a closed transport and runs at most once; after the
        // owner's own Close it is not called.
        Close();
        setup_.callbacks.onFailure(std::move(failure));
    }

    TransportSetup setup_;
    std::optional<websocket::stream<Next>> ws_;
    std::deque<Frame> outbox_;
    bool open_ = false;
    bool writing_ = false;
    // Never reset, so a closed transport cannot be reopened and a reconnect needs a new object.
    bool closed_ = false;
};

} // namespace

std::shared_ptr<EngineIoTransport> MakeWebSocketTransport(TransportSetup setup)
{
    if (setup.url.secure)
        return std::make_shared<WebSocketTransport<streams::Tls>>(std::move(setup));
    return std::make_shared<WebSocketTransport<streams::Plain>>(std::move(setup));
}

} // namespace pagelift
