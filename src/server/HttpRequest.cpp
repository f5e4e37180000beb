/*
 * Offers GET, POST and DOWNLOAD in several forms and brings them all down to one call of REQUEST,
 * which passes it to the shared RequestManager. The forms that take a GameObject first turn it
 * into a callback with MessageTo, so the manager deals with callbacks alone.
 */
#include "src/server/HttpRequest.h"

#include "src/server/HttpCallbackHandler.h"
#include "src/server/RequestManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace pagelift {

HttpRequest::Callback HttpRequest::MessageTo(GameObject* go)
{
    // Holds a Ref and not a raw pointer, because the object may be destroyed before the answer
    // arrives; Get() then gives null and no handler is called.
    return [target = Ref<GameObject>(go)](WebRequest& finished) {
        if (GameObject* object = target.Get()) {
            for (HttpCallbackHandler* handler : object->GetComponents<HttpCallbackHandler>())
                handler->httpCallback(finished);
        }
        // Reports whether the request ended without an error text, regardless of whether a handler
        // was there to take it.
        return finished.Error().empty();
    };
}

void HttpRequest::GET(GameObject* go, const std::string& url, const WebHeaders* headers)
{
    // REQUEST has no argument for the method: a null form with an empty JSON text is all that sets
    // a GET apart from a POST.
    REQUEST(url, nullptr, {}, headers, MessageTo(go), false, {});
}

void HttpRequest::GET(const std::string& url, Callback callback, const WebHeaders* headers)
{
    REQUEST(url, nullptr, {}, headers, std::move(callback), false, {});
}

void HttpRequest::POST(const std::string& url, const Form* postForm, const std::string& rawJson, Callback callback,
    const WebHeaders* headers)
{
    REQUEST(url, postForm, rawJson, headers, std::move(callback), false, {});
}

void HttpRequest::POST(GameObject* go, const std::string& url, const Form& postForm, const WebHeaders* headers)
{
    REQUEST(url, &postForm, {}, headers, MessageTo(go), false, {});
}

void HttpRequest::POST(GameObject* go, const std::string& url, const std::string& rawJson, const WebHeaders* headers)
{
    REQUEST(url, nullptr, rawJson, headers, MessageTo(go), false, {});
}

void HttpRequest::DOWNLOAD(const std::string& url, const std::string& savePath, Callback callback,
    const Form* postForm, const std::string& rawJson, const WebHeaders* headers)
{
    REQUEST(url, postForm, rawJson, headers, std::move(callback), true, savePath);
}

void HttpRequest::DOWNLOAD(GameObject* go, const std::string& url, const std::string& savePath,
    const Form* postForm, const std::string& rawJson, const WebHeaders* headers)
{
    REQUEST(url, postForm, rawJson, headers, MessageTo(go), true, savePath);
}

void HttpRequest::REQUEST(const std::string& url, const Form* form, const std::string& rawJson, const WebHeaders* h,
    Callback c, bool isDownload, const std::string& savePath)
{
    // The first request creates the manager. Its component must set Global while it is being
    // added, since the next statement already uses it.
    if (!RequestManager::Global)
        GameObject::Create("RequestManager")->AddComponent<RequestManager>();
    RequestManager::Global->REQUEST(url, form, rawJson, h, std::move(c), isDownload, savePath);
}

} // namespace pagelift
