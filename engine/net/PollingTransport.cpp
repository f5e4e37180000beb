// The HTTP long-polling transport: one GET in flight receives, one POST in
// flight sends, each on a connection of its own that lasts one request. Beast's
// HTTP runs on the client's network thread, beside the WebSocket, rather than
// through the libcurl facility, so that both transports share one thread and
// one set of timers.

#include "engine/net/EngineIoTransport.h"
#include "engine/net/SocketIoStreams.h"

#include <boost/beast/http.hpp>

#include <deque>
#include <variant>

namespace pagelift {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

// A poll is held open by the server for up to its ping interval; the
// heartbeat notices a dead link sooner than this.
constexpr std::chrono::seconds kRequestTimeout { 90 };
// A body may batch many packets, each of which is checked on its own.
constexpr std::size_t kBodyLimitFactor = 16;

struct HttpAnswer {
    unsigned status = 0;
    std::string body;
    bool binary = false;
};

// True when a body is framed the revision 3 way ("<length>:<packet>"), the
// sign of a server that ignored the revision asked for.
bool LooksLikeRevision3(std::string_view body)
{
    std::size_t digits = 0;
    while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9')
        ++digits;
    return digits > 0 && digits < body.size() && body[digits] == ':';
}

class PollingTransport final : public EngineIoTransport, public std::enable_shared_from_this<PollingTransport> {
public:
    PollingTransport(TransportSetup setup, bool detectRevision)
        : setup_(std::move(setup))
        , detectRevision_(detectRevision)
    {
    }

    std::string_view Name() const override { return "polling"; }
    EngineIoRevision Revision() const override { return setup_.revision; }
    void SetRevision(EngineIoRevision revision) override { setup_.revision = revision; }
    void SetSid(std::string sid) override { setup_.sid = std::move(sid); }
    void SetMaxSendBytes(std::size_t bytes) override { maxSendBytes_ = bytes; }

    void Open() override
    {
        setup_.callbacks.onOpen();
        Poll();
    }

    void Send(std::vector<EngineIoPacket> packets) override
    {
        for (auto& packet : packets)
            outbox_.push_back(std::move(packet));
        Flush();
    }

    void Close() override
    {
        if (closed_)
            return;
        closed_ = true;
        for (beast::tcp_stream* stream : active_) {
            beast::error_code ignored;
            stream->socket().close(ignored);
        }
    }

    void Pause(std::function<void()> paused) override
    {
        paused_ = true;
        onPaused_ = std::move(paused);
        CheckPaused();
    }

private:
    void Poll()
    {
        if (closed_ || paused_ || polling_)
            return;
        polling_ = true;
        asio::co_spawn(setup_.io, Receive(shared_from_this()), asio::detached);
    }

    static asio::awaitable<void> Receive(std::shared_ptr<PollingTransport> self)
    {
        auto answer = co_await self->Exchange(http::verb::get, {});
        self->polling_ = false;
        if (!answer || self->closed_)
            co_return;
        if (answer->status != 200) {
            self->Fail(FailureFromHttpAnswer(answer->status, answer->body));
            co_return;
        }
        // Only a revision 3 server sends a binary body.
        if (self->detectRevision_ && (answer->binary || LooksLikeRevision3(answer->body)))
            self->setup_.revision = EngineIoRevision::V3;
        self->detectRevision_ = false;
        auto packets = answer->binary ? EngineIoCodec::DecodeBinaryPayload(answer->body)
                                      : EngineIoCodec::DecodePayload(answer->body, self->setup_.revision);
        if (!packets) {
            self->Fail({ SocketIoErrorKind::Internal, "malformed polling body: " + packets.error });
            co_return;
        }
        for (auto& packet : *packets.value) {
            if (self->closed_)
                co_return;
            self->setup_.callbacks.onPacket(std::move(packet));
        }
        self->Poll();
        self->CheckPaused();
    }

    void Flush()
    {
        if (closed_ || posting_ || outbox_.empty())
            return;
        std::vector<EngineIoPacket> batch;
        std::size_t bytes = 0;
        // Each POST stays under the server's maxPayload; a single packet over
        // it has been refused before it got here.
        while (!outbox_.empty()) {
            std::size_t size = EngineIoCodec::EncodedPayloadSize(outbox_.front(), setup_.revision);
            if (!batch.empty() && bytes + size > maxSendBytes_)
                break;
            bytes += size;
            batch.push_back(std::move(outbox_.front()));
            outbox_.pop_front();
        }
        posting_ = true;
        asio::co_spawn(setup_.io, Post(shared_from_this(), EngineIoCodec::EncodePayload(batch, setup_.revision)), asio::detached);
    }

    static asio::awaitable<void> Post(std::shared_ptr<PollingTransport> self, std::string body)
    {
        auto answer = co_await self->Exchange(http::verb::post, std::move(body));
        self->posting_ = false;
        if (!answer || self->closed_)
            co_return;
        if (answer->status != 200) {
            self->Fail(FailureFromHttpAnswer(answer->status, answer->body));
            co_return;
        }
        self->Flush();
        self->CheckPaused();
    }

    void CheckPaused()
    {
        if (paused_ && !polling_ && !posting_ && onPaused_ && !closed_)
            std::exchange(onPaused_, nullptr)();
    }

    // One request on a connection of its own; nothing when it failed (the
    // failure has been reported) or the transport was closed.
    asio::awaitable<std::optional<HttpAnswer>> Exchange(http::verb verb, std::string body)
    {
        try {
            if (setup_.url.secure) {
                streams::Tls stream(setup_.io, setup_.tls);
                co_return co_await ExchangeOn(stream, verb, std::move(body));
            }
            streams::Plain stream(setup_.io);
            co_return co_await ExchangeOn(stream, verb, std::move(body));
        } catch (const boost::system::system_error& error) {
            Fail({ SocketIoErrorKind::Internal, std::string(verb == http::verb::get ? "poll" : "post") + " failed: " + error.code().message() });
        }
        co_return std::nullopt;
    }

    template <class Stream>
    asio::awaitable<std::optional<HttpAnswer>> ExchangeOn(Stream& stream, http::verb verb, std::string body)
    {
        beast::tcp_stream& tcp = streams::Tcp(stream);
        active_.push_back(&tcp);
        struct Untrack {
            std::vector<beast::tcp_stream*>& active;
            beast::tcp_stream* tcp;
            ~Untrack() { std::erase(active, tcp); }
        } untrack { active_, &tcp };
        if (closed_)
            co_return std::nullopt;

        co_await streams::Open(stream, setup_.url, setup_.connectTimeout, closed_);
        tcp.expires_after(kRequestTimeout);
        std::string target = setup_.url.Target(EngineIoQuery(setup_.revision, "polling", setup_.sid) + "&t=" + std::to_string(++requests_));
        http::request<http::string_body> request { verb, target, 11 };
        request.set(http::field::host, setup_.url.HostHeader());
        request.set(http::field::connection, "close");
        for (const auto& [name, value] : setup_.headers)
            request.set(name, value);
        if (verb == http::verb::post) {
            request.set(http::field::content_type, "text/plain;charset=UTF-8");
            request.body() = std::move(body);
        }
        request.prepare_payload();
        co_await http::async_write(stream, request, asio::use_awaitable);

        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(setup_.maxReceiveBytes * kBodyLimitFactor);
        // Read piece by piece, so that a long body tells the session of each
        // piece rather than only of the whole.
        while (!parser.is_done()) {
            co_await http::async_read_some(stream, buffer, parser, asio::use_awaitable);
            if (verb == http::verb::get && !closed_ && setup_.callbacks.onBytes)
                setup_.callbacks.onBytes();
        }
        auto& response = parser.get();
        bool binary = response[http::field::content_type].starts_with("application/octet-stream");
        co_return HttpAnswer { response.result_int(), std::move(response.body()), binary };
    }

    void Fail(TransportFailure failure)
    {
        if (closed_)
            return;
        Close();
        setup_.callbacks.onFailure(std::move(failure));
    }

    TransportSetup setup_;
    bool detectRevision_;
    std::size_t maxSendBytes_ = 1000000;
    std::deque<EngineIoPacket> outbox_;
    std::vector<beast::tcp_stream*> active_;
    unsigned long long requests_ = 0;
    bool polling_ = false;
    bool posting_ = false;
    bool paused_ = false;
    bool closed_ = false;
    std::function<void()> onPaused_;
};

} // namespace

std::shared_ptr<EngineIoTransport> MakePollingTransport(TransportSetup setup, bool detectRevision)
{
    return std::make_shared<PollingTransport>(std::move(setup), detectRevision);
}

} // namespace pagelift
