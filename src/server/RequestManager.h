#pragma once

#include "src/server/HttpRequest.h"
#include "engine/core/Component.h"

#include <map>
#include <memory>

namespace pagelift {

// Runs the requests of HttpRequest: builds each one, starts it, waits for it
// across frames and hands it to its callback. One instance for the process
// (Global), kept across scene loads; a second copy removes itself.
class RequestManager : public Component {
public:
    static RequestManager* Global;

    // Request kind: a GET without form or JSON; a form POST with a form; a
    // JSON POST ("Content-Type" "application/json") whenever the JSON text is
    // non-empty, the form then not sent. Headers are applied in order, each
    // only where the request has no non-empty value for it yet. A download
    // writes the body to savePath (its folder made first).
    void REQUEST(const std::string& url, const HttpRequest::Form* form, const std::string& rawJson,
        const WebHeaders* header, HttpRequest::Callback c, bool isDownload, const std::string& savePath);

    std::size_t PendingCount() const { return queue.size(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Routine WaitForRequest(std::shared_ptr<WebRequest> www);

    std::map<const WebRequest*, HttpRequest::Callback> queue;
};

} // namespace pagelift
