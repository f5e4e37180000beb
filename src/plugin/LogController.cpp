/*
 * Queues log entries in memory and posts the oldest one whenever the frame timer reaches
 * TimeDelay. Log only appends and Update does the sending, so entries are posted in the order they
 * were logged.
 */
#include "src/plugin/LogController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebRequest.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"

namespace pagelift::tools {

LogController* LogController::Global = nullptr;

LogController::LogController(bool dontDestroy)
    : dont_destroy(dontDestroy)
    , url(ConfigScript::LogServerUrl() + std::string(InsertPath))
{
}

void LogController::Awake()
{
    Global = this;
    // Entries logged before the component wakes are dropped here.
    queue.clear();
    if (dont_destroy)
        GameObject::DontDestroyOnLoad(&GetGameObject());
}

void LogController::OnDestroy()
{
    // A later instance may have taken over Global, so an older one must not clear it.
    if (Global == this)
        Global = nullptr;
}

void LogController::Log(const std::string& code, const std::string& type, const std::string& content)
{
    queue.push_back({ { "code", code }, { "type", type }, { "content", content } });
}

// One send slot every TimeDelay seconds; the slot passes even when nothing
// is queued, so an entry waits at most one period.
void LogController::Update()
{
    _time += static_cast<float>(Engine::Current().DeltaTime());
    if (_time < TimeDelay)
        return;
    // Starting again from zero drops the overshoot, so slots are never closer than TimeDelay: a
    // slot passed at 2.3 seconds puts the next one at least 2.0 later.
    _time = 0.0f;
    if (queue.empty())
        return;
    const HttpRequest::Form postForm = std::move(queue.front());
    queue.pop_front();
    HttpRequest::POST(&GetGameObject(), url, postForm, nullptr);
}

void LogController::httpCallback(WebRequest& www)
{
    DebugUtils::PrintLog(TAG, "httpCallback", "[LOG CODE]:" + std::to_string(www.ResponseCode()));
}

} // namespace pagelift::tools
