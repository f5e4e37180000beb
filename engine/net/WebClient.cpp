/*
 * Runs HTTP transfers on one worker thread around a libcurl multi handle. Submit queues a request
 * under the lock, starts the thread if needed and wakes it; the worker then takes the queue,
 * drives the transfers and finishes or aborts each one. Apart from the wakeup call, the multi
 * handle is used by the worker alone while it runs. Stop joins the thread, after which a new
 * Submit can start another on the same handle. A lazily made shared client sits behind its own
 * mutex.
 */
#include "engine/net/WebClient.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequestShared.h"
#include "engine/net/WebTransfer.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace pagelift {

namespace {

constexpr const char* kTag = "WebClient";
// The longest the worker sleeps when nothing happens; a wake cuts it short.
constexpr int kIdleWaitMs = 1000;

void InitCurlOnce()
{
    // Clients may be created on several threads; call_once lets one do the global setup while the
    // others wait for it to end.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::mutex& SharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<WebClient>& SharedSlot()
{
    // Read or changed only under SharedMutex. Callers take that mutex first, so it is constructed
    // before this slot and, as statics are destroyed in reverse order, outlives the client.
    static std::unique_ptr<WebClient> client;
    return client;
}

} // namespace

struct WebClient::Worker {
    CURLM* multi = nullptr;
    std::thread thread;
    // Guards pending and stopping, the only state both threads touch.
    std::mutex mutex;
    std::vector<std::shared_ptr<WebRequestShared>> pending;
    bool stopping = false;
    // Worker thread only.
    std::map<CURL*, std::unique_ptr<WebTransfer>> active;

    void Run()
    {
        for (;;) {
            std::vector<std::shared_ptr<WebRequestShared>> arrived;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    break;
                // Swapping empties the queue in one short step, so Submit isn't blocked while the
                // transfers are set up.
                arrived.swap(pending);
            }
            for (auto& request : arrived)
                Start(std::move(request));
            // Aborted transfers leave before the perform call, so they make no further progress.
            DropAborted();
            int running = 0;
            curl_multi_perform(multi, &running);
            CollectFinished();
            // Sleeps until there is socket activity, a libcurl timeout, a wakeup or the idle
            // limit. A wakeup sent before this call still ends it at once, so a request queued
            // during the steps above doesn't wait out the second.
            curl_multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr);
        }
        AbortEverything();
    }

    void Start(std::shared_ptr<WebRequestShared> request)
    {
        auto transfer = std::make_unique<WebTransfer>(std::move(request));
        // A request can be aborted while still in the queue; it then ends without touching the
        // network.
        if (transfer->AbortRequested()) {
            transfer->Abort();
            return;
        }
        if (!transfer->Prepare())
            return;
        auto* easy = static_cast<CURL*>(transfer->Handle());
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            transfer->Finish(CURLE_FAILED_INIT);
            return;
        }
        // Keyed by the easy handle because that is what libcurl hands back in its completion
        // messages.
        active.emplace(easy, std::move(transfer));
    }

    void DropAborted()
    {
        for (auto it = active.begin(); it != active.end();) {
            if (!it->second->AbortRequested()) {
                ++it;
                continue;
            }
            curl_multi_remove_handle(multi, it->first);
            it->second->Abort();
            // erase returns the next element, which keeps the loop valid after the removal.
            it = active.erase(it);
        }
    }

    void CollectFinished()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            // The result is copied first because the message doesn't survive the removal of its
            // handle from the multi.
            CURLcode result = message->data.result;
            auto found = active.find(easy);
            curl_multi_remove_handle(multi, easy);
            if (found == active.end())
                continue;
            found->second->Finish(result);
            active.erase(found);
        }
    }

    void AbortEverything()
    {
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
            transfer->Abort();
        }
        active.clear();
        std::lock_guard lock(mutex);
        // Requests that arrived after the last swap never became transfers; a temporary one lets
        // them end through the same Abort path.
        for (auto& request : pending)
            WebTransfer(std::move(request)).Abort();
        pending.clear();
    }
};

WebClient::WebClient()
    : worker_(std::make_unique<Worker>())
{
    InitCurlOnce();
    worker_->multi = curl_multi_init();
}

WebClient::~WebClient()
{
    // The worker must be joined before the cleanup, since it uses the multi handle and detaches
    // the remaining easy handles on its way out.
    Stop();
    curl_multi_cleanup(worker_->multi);
}

void WebClient::Submit(std::shared_ptr<WebRequestShared> request)
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->pending.push_back(std::move(request));
    }
    // The request is already queued, so a new worker finds it on its first pass. Clearing the flag
    // matters after a Stop, which leaves it set and would end the new thread at once.
    if (!worker_->thread.joinable()) {
        worker_->stopping = false;
        worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
        Log::Info(kTag, "Worker started");
    }
    Wake();
}

void WebClient::Wake()
{
    // The one multi call that libcurl allows from another thread while the worker is using the
    // handle.
    curl_multi_wakeup(worker_->multi);
}

void WebClient::Stop()
{
    if (!worker_->thread.joinable())
        return;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    Wake();
    worker_->thread.join();
    Log::Info(kTag, "Worker stopped");
}

bool WebClient::IsRunning() const
{
    return worker_->thread.joinable();
}

WebClient& WebClient::Shared()
{
    // libcurl, and with it OpenSSL, is set up before the slot exists, so that
    // at exit the slot's client (and its worker thread) ends before OpenSSL's
    // own exit clean-up runs: a worker outliving that clean-up would use a
    // torn-down library and strand its thread's OpenSSL state.
    InitCurlOnce();
    std::lock_guard lock(SharedMutex());
    auto& client = SharedSlot();
    if (!client)
        client = std::make_unique<WebClient>();
    return *client;
}

void WebClient::WakeShared()
{
    // Holding the lock keeps ResetShared from taking the client away during the wake. No client is
    // created just to be woken.
    std::lock_guard lock(SharedMutex());
    if (SharedSlot())
        SharedSlot()->Wake();
}

void WebClient::ResetShared()
{
    // Declared outside the locked block so that the client is destroyed, and its worker joined,
    // after the mutex is released; other threads can use the shared functions meanwhile.
    // References obtained from Shared end here, and its next call makes a new client.
    std::unique_ptr<WebClient> client;
    {
        std::lock_guard lock(SharedMutex());
        client = std::move(SharedSlot());
    }
}

} // namespace pagelift
