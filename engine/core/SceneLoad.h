#pragma once

#include <string>

namespace pagelift {

// The handle of an asynchronous scene load. The load takes at least one
// frame; the new scene then replaces the active one as soon as activation is
// allowed (it is by default), and the handle reports done.
class SceneLoad {
public:
    explicit SceneLoad(std::string sceneName)
        : sceneName_(std::move(sceneName))
    {
    }

    const std::string& SceneName() const { return sceneName_; }
    // 0 while loading, 0.9 once ready to activate, 1 when active.
    float Progress() const { return done_ ? 1.0f : ready_ ? 0.9f : 0.0f; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

private:
    friend class Engine;
    std::string sceneName_;
    bool ready_ = false;
    bool done_ = false;
    bool allowActivation_ = true;
};

} // namespace pagelift
