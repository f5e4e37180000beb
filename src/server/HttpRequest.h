#pragma once

#include "engine/net/WebRequest.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pagelift {

class GameObject;

// Asynchronous HTTP requests that report back on the main thread, for the
// start-up configuration read, the device login and the remote log. Every
// operation returns at once; the completion comes in a later frame, either
// to a callback or as the "httpCallback" message to every HttpCallbackHandler
// component of a target object. Failures are not handled here: the receiver
// inspects the finished request (IsNetworkError, IsHttpError, ResponseCode).
class HttpRequest {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;
    // Receives the finished request; the returned value is not used.
    using Callback = std::function<bool(WebRequest& finished)>;

    static void GET(GameObject* go, const std::string& url, const WebHeaders* headers = nullptr);
    static void GET(const std::string& url, Callback callback, const WebHeaders* headers = nullptr);
    static void POST(const std::string& url, const Form* postForm, const std::string& rawJson, Callback callback,
        const WebHeaders* headers = nullptr);
    static void POST(GameObject* go, const std::string& url, const Form& postForm, const WebHeaders* headers = nullptr);
    static void POST(GameObject* go, const std::string& url, const std::string& rawJson, const WebHeaders* headers = nullptr);
    static void DOWNLOAD(const std::string& url, const std::string& savePath, Callback callback,
        const Form* postForm = nullptr, const std::string& rawJson = {}, const WebHeaders* headers = nullptr);
    static void DOWNLOAD(GameObject* go, const std::string& url, const std::string& savePath,
        const Form* postForm = nullptr, const std::string& rawJson = {}, const WebHeaders* headers = nullptr);

    // The one operation the others end in; creates the RequestManager on
    // first use.
    static void REQUEST(const std::string& url, const Form* form, const std::string& rawJson, const WebHeaders* h,
        Callback c, bool isDownload, const std::string& savePath);

private:
    // Wraps delivery to a target object: "httpCallback" to each handler of
    // it, true exactly when the request has no error text.
    static Callback MessageTo(GameObject* go);
};

} // namespace pagelift
