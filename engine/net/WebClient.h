#pragma once

#include <memory>

namespace pagelift {

struct WebRequestShared;

// The HTTP worker: one libcurl multi handle driven by a thread of its own,
// started by the first request and stoppable (tests restart it at will). It
// writes each request's state under that request's lock; the main thread
// polls it through WebRequest.
class WebClient {
public:
    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Hands a sent request to the worker, starting the worker if needed.
    void Submit(std::shared_ptr<WebRequestShared> request);
    // Makes the worker look at abort requests now rather than at its next wake.
    void Wake();
    // Ends every transfer as aborted and joins the worker; the next Submit
    // starts it again.
    void Stop();
    bool IsRunning() const;

    // The process-wide client, created on first use.
    static WebClient& Shared();
    // Wakes the process-wide client if there is one, without creating it.
    static void WakeShared();
    // Stops and forgets the process-wide client (tests).
    static void ResetShared();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace pagelift
