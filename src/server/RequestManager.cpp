/*
 * Builds each request, sends it from a coroutine and gives the finished one to its callback.
 * REQUEST files the callback in queue under the request's address, and WaitForRequest takes it out
 * again when the request is done. The shared pointer held by the coroutine keeps that address
 * valid and unique for as long as the entry exists.
 */
#include "src/server/RequestManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <system_error>

namespace pagelift {

RequestManager* RequestManager::Global = nullptr;

namespace {

// Requests through this layer are small (configuration, login, log lines);
// a server that stops answering must not hold the start-up forever.
constexpr std::chrono::seconds requestTimeout { 60 };
constexpr std::chrono::seconds connectTimeout { 15 };

std::shared_ptr<WebRequest> Build(const std::string& url, const HttpRequest::Form* form, const std::string& rawJson)
{
    auto request = std::make_shared<WebRequest>(url);
    if (!rawJson.empty()) {
        request->SetMethod("POST");
        request->SetBody(std::string_view(rawJson), "application/json");
        request->SetRequestHeader("Content-Type", "application/json");
    } else if (form) {
        request->SetMethod("POST");
        for (const auto& [name, value] : *form)
            request->AddField(name, value);
        request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    } else {
        request->SetMethod("GET");
    }
    return request;
}

void ApplyHeaders(WebRequest& request, const WebHeaders& headers)
{
    for (const auto& [name, value] : headers) {
        auto existing = request.RequestHeader(name);
        // A caller's "Content-Type" therefore loses to the one Build sets for a form or JSON body,
        // while a GET accepts it.
        if (!existing || existing->empty())
            request.SetRequestHeader(name, value);
    }
}

} // namespace

void RequestManager::Awake()
{
    if (Global && Global != this) {
        GameObject::Destroy(this);
        return;
    }
    Global = this;
    GameObject::DontDestroyOnLoad(&GetGameObject());
    queue.clear();
}

void RequestManager::OnDestroy()
{
    // A duplicate being destroyed must not clear the pointer to the surviving manager.
    if (Global == this)
        Global = nullptr;
}

void RequestManager::REQUEST(const std::string& url, const HttpRequest::Form* form, const std::string& rawJson,
    const WebHeaders* header, HttpRequest::Callback c, bool isDownload, const std::string& savePath)
{
    std::shared_ptr<WebRequest> request = Build(url, form, rawJson);
    if (header)
        ApplyHeaders(*request, *header);
    // Filed before the routine starts, which looks it up later. A request without a callback gets
    // no entry and ends in the log branch of WaitForRequest.
    if (c)
        queue[request.get()] = std::move(c);
    if (isDownload) {
        // The file is replaced only when the download succeeds; a failed one
        // leaves what was there, never half a file.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(savePath).parent_path(), error);
        if (error)
            Log::Error("RequestManager", "cannot create the folder of " + savePath + ": " + error.message());
        request->SetDownloadFile(savePath);
        // A download gets no overall time limit, since its duration depends on the file's size;
        // only connecting is limited.
        request->SetConnectTimeout(connectTimeout);
    } else {
        request->SetTimeout(requestTimeout);
        request->SetConnectTimeout(connectTimeout);
    }
    StartRoutine(WaitForRequest(std::move(request)));
}

Routine RequestManager::WaitForRequest(std::shared_ptr<WebRequest> www)
{
    www->Send();
    WebRequest* request = www.get();
    // The raw pointer stays valid across frames because www lives in the coroutine.
    co_await Until([request] { return request->IsDone(); });
    auto entry = queue.find(www.get());
    if (entry == queue.end()) {
        Log::Write(LogLevel::Error, "HTTP: " + www->Url());
        co_return;
    }
    // The callback is moved out and its entry erased before the call, so it may start new requests
    // that change queue.
    HttpRequest::Callback callback = std::move(entry->second);
    queue.erase(entry);
    callback(*www);
}

} // namespace pagelift
