#pragma once

namespace pagelift {

class WebRequest;

// A component that takes the "httpCallback" message: the request layer
// delivers a finished request to every such component of its target object.
class HttpCallbackHandler {
public:
    virtual ~HttpCallbackHandler() = default;
    virtual void httpCallback(WebRequest& response) = 0;
};

} // namespace pagelift
