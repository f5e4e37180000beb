#include "engine/net/SocketIoClient.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/SocketIoConnection.h"
#include "engine/net/SocketIoSink.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace pagelift {

namespace {

constexpr const char* kTag = "SocketIo";

using Headers = std::vector<std::pair<std::string, std::string>>;

// A header that could split the request's header block is left out.
Headers UsableHeaders(Headers headers)
{
    std::erase_if(headers, [](const auto& header) {
        auto breaks = [](const std::string& text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos; };
        if (header.first.empty() || breaks(header.first) || breaks(header.second)) {
            Log::Error(kTag, "handshake header refused: its name or value breaks the header block");
            return true;
        }
        return false;
    });
    return headers;
}

} // namespace

// Lives on the main thread; tasks in the queue hold it, so a task drained
// after the client is gone finds `alive` false and does nothing.
struct SocketIoClient::Handlers {
    bool alive = true;
    std::map<std::string, std::vector<EventHandler>, std::less<>> events;
    std::vector<std::function<void()>> connect;
    std::vector<std::function<void(unsigned)>> rejoin;
    std::vector<std::function<void(unsigned)>> reconnect;
    // While the rejoin handlers run, the emits they make on this thread are
    // kept here to go ahead of the buffer.
    std::atomic<std::thread::id> capturing {};
    SocketIoSink::Emits captured;
    std::vector<std::function<void(const std::string&)>> disconnect;
    std::vector<std::function<void(const SocketIoError&)>> error;

    void ReportError(const SocketIoError& failure)
    {
        if (error.empty()) {
            Log::Warning(kTag, std::string(ToString(failure.kind)) + ": " + failure.text);
            return;
        }
        // A copy, for the same reasons as in Each.
        auto handlers = error;
        for (const auto& handler : handlers) {
            if (!alive)
                return;
            try {
                handler(failure);
            } catch (const std::exception& thrown) {
                Log::Error(kTag, std::string("error handler threw: ") + thrown.what());
            } catch (...) {
                Log::Error(kTag, "error handler threw");
            }
        }
    }

    // Runs every handler in `list` (a copy, so that a handler may add
    // handlers or destroy the client), each guarded; stops once the client is
    // gone.
    template <typename List, typename Call>
    void Each(std::string_view event, List list, Call&& call)
    {
        for (const auto& handler : list) {
            if (!alive)
                return;
            Guarded(event, [&] { call(handler); });
        }
    }

    // Runs one handler of `event`, turning an exception into a handler failure.
    template <typename Call>
    void Guarded(std::string_view event, Call&& call)
    {
        try {
            call();
        } catch (const std::exception& thrown) {
            ReportError({ SocketIoErrorKind::HandlerFailure, "\"" + std::string(event) + "\" handler: " + thrown.what() });
        } catch (...) {
            ReportError({ SocketIoErrorKind::HandlerFailure, "\"" + std::string(event) + "\" handler: unknown exception" });
        }
    }
};

// The network thread's reports, moved to the main thread.
class SocketIoClient::Delivery final : public SocketIoSink {
public:
    Delivery(MainThreadQueue& queue, std::shared_ptr<Handlers> handlers)
        : queue_(&queue)
        , handlers_(std::move(handlers))
    {
    }

    // After this nothing more reaches the queue, which may then go away
    // before the network thread does.
    void Detach()
    {
        std::lock_guard lock(mutex_);
        queue_ = nullptr;
    }

    void Connected() override
    {
        Post([](Handlers& h) { h.Each("connect", h.connect, [](const auto& handler) { handler(); }); });
    }

    void Reconnected(unsigned attempts, Release release) override
    {
        Post([attempts, release = std::move(release)](Handlers& h) {
            if (release) {
                h.capturing = std::this_thread::get_id();
                h.Each("reconnect", h.rejoin, [&](const auto& handler) { handler(attempts); });
                h.capturing = std::thread::id();
                release(std::exchange(h.captured, {}));
            }
            h.Each("reconnect", h.reconnect, [&](const auto& handler) { handler(attempts); });
        });
    }

    void Disconnected(std::string reason) override
    {
        Post([reason = std::move(reason)](Handlers& h) {
            h.Each("disconnect", h.disconnect, [&](const auto& handler) { handler(reason); });
        });
    }

    void Failed(SocketIoError error) override
    {
        Post([error = std::move(error)](Handlers& h) { h.ReportError(error); });
    }

    void Event(std::string name, SocketIoArgs args) override
    {
        Post([name = std::move(name), args = std::move(args)](Handlers& h) {
            auto found = h.events.find(name);
            if (found != h.events.end())
                h.Each(name, found->second, [&](const auto& handler) { handler(args); });
        });
    }

private:
    template <typename Task>
    void Post(Task task)
    {
        std::lock_guard lock(mutex_);
        if (!queue_)
            return;
        queue_->Post([handlers = handlers_, task = std::move(task)] {
            if (handlers->alive)
                task(*handlers);
        });
    }

    std::mutex mutex_;
    MainThreadQueue* queue_;
    std::shared_ptr<Handlers> handlers_;
};

SocketIoClient::SocketIoClient(const std::string& url, MainThreadQueue& queue, SocketIoOptions options)
    : handlers_(std::make_shared<Handlers>())
    , delivery_(std::make_shared<Delivery>(queue, handlers_))
{
    auto parsed = SocketIoUrl::Parse(url);
    if (!parsed) {
        Log::Error(kTag, "unusable socket server URL \"" + url + "\"");
        return;
    }
    options.extraHeaders = UsableHeaders(std::move(options.extraHeaders));
    connection_ = std::make_shared<SocketIoConnection>(*parsed, options, delivery_);
    thread_ = std::thread([connection = connection_] { connection->Run(); });
}

SocketIoClient::~SocketIoClient()
{
    handlers_->alive = false;
    delivery_->Detach();
    if (!connection_)
        return;
    // Shutdown closes the sockets and cancels the timers, so the loop runs dry
    // at once. The thread ends here, before anything it logs through or
    // reports to can go away; only a name lookup in flight (which asio runs
    // to its end) can hold the join that long.
    connection_->Shutdown();
    thread_.join();
}

// The handler lists are the main thread's, unguarded.
void SocketIoClient::On(const std::string& event, EventHandler handler)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    handlers_->events[event].push_back(std::move(handler));
}

void SocketIoClient::OnConnect(std::function<void()> handler)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    handlers_->connect.push_back(std::move(handler));
}

void SocketIoClient::OnReconnect(std::function<void(unsigned)> handler)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    handlers_->reconnect.push_back(std::move(handler));
}

void SocketIoClient::OnDisconnect(std::function<void(const std::string&)> handler)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    handlers_->disconnect.push_back(std::move(handler));
}

void SocketIoClient::OnError(std::function<void(const SocketIoError&)> handler)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    handlers_->error.push_back(std::move(handler));
}

void SocketIoClient::OnRejoin(std::function<void(unsigned)> handler)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    handlers_->rejoin.push_back(std::move(handler));
    if (connection_ && handlers_->rejoin.size() == 1)
        connection_->HoldBufferOnReconnect();
}

void SocketIoClient::Open()
{
    if (connection_)
        connection_->Open();
}

void SocketIoClient::Emit(std::string event, SocketIoArgs args)
{
    if (handlers_->capturing.load() == std::this_thread::get_id()) {
        handlers_->captured.emplace_back(std::move(event), std::move(args));
        return;
    }
    if (connection_)
        connection_->Emit(std::move(event), std::move(args));
}

void SocketIoClient::Close()
{
    if (connection_)
        connection_->Close();
}

void SocketIoClient::SetExtraHeaders(std::vector<std::pair<std::string, std::string>> headers)
{
    if (connection_)
        connection_->SetExtraHeaders(UsableHeaders(std::move(headers)));
}

bool SocketIoClient::IsConnected() const { return connection_ && connection_->Connected(); }
int SocketIoClient::Revision() const { return connection_ ? connection_->Revision() : 0; }
bool SocketIoClient::OnWebSocket() const { return connection_ && connection_->OnWebSocket(); }

} // namespace pagelift
