#pragma once

#include "engine/core/Component.h"
#include "src/server/HttpCallbackHandler.h"
#include "src/server/HttpRequest.h"

#include <deque>
#include <string>

namespace pagelift::tools {

// Sends log entries to the log server one at a time, at most one every
// TimeDelay seconds, so that logging never floods the network. Entries wait
// in memory and are lost when the app ends; a failed send is not retried.
// The latest one created is Global. Main thread only.
class LogController : public Component, public HttpCallbackHandler {
public:
    static constexpr std::string_view TAG = "LogController";
    static constexpr std::string_view InsertPath = "/api/log/insert";

    static LogController* Global;

    // Whether the object survives scene loads; read when the component wakes,
    // so it is given at creation.
    explicit LogController(bool dontDestroy = true);

    const bool dont_destroy;
    // The log server's insert URL; by default the deployment's log server.
    std::string url;
    // Seconds between two sends.
    float TimeDelay = 2.0f;

    // Queues one entry (form fields "code", "type", "content"); returns at once.
    void Log(const std::string& code, const std::string& type, const std::string& content);

    void httpCallback(WebRequest& www) override;

    std::size_t QueuedCount() const { return queue.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::deque<HttpRequest::Form> queue;
    float _time = 0.0f;
};

} // namespace pagelift::tools
