#pragma once

#include "engine/core/Clock.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoad.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pagelift {

class Component;
class GameObject;

enum class FramePhase { PollInput, Render };

// The world and its frame loop. One frame:
//  1. poll input and window events (PollInput hooks);
//  2. run what worker threads handed back through Queue();
//  3. Start, then Update of every live component; resume routines whose wait is over;
//  4. LateUpdate;
//  5. render (Render hooks: 3D cameras, UI, immediate-mode overlay);
//  6. resume end-of-frame routines;
//  7. free what was destroyed this frame; carry out a pending scene load.
// There is one engine at a time, reached through Current(); a test makes its
// own with a ManualClock and so starts from a fresh world.
class Engine {
public:
    using SceneBuilder = std::function<void()>;

    explicit Engine(Clock& clock);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    void RunFrame();
    // Runs frames until Quit, holding the target frame rate on real time.
    void Run();
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Engine time in seconds at the start of the current frame, and the step
    // from the previous frame.
    double Time() const { return time_; }
    double DeltaTime() const { return deltaTime_; }
    long FrameCount() const { return frame_; }
    Clock& GetClock() const { return clock_; }

    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    bool RunInBackground() const { return runInBackground_; }
    void SetRunInBackground(bool run) { runInBackground_ = run; }

    MainThreadQueue& Queue() { return queue_; }
    RoutineScheduler& Routines() { return routines_; }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Platform modules plug into the frame here (input polling, drawing).
    int AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(int id);
    // Calls OnGUI on every live component; the immediate-mode overlay calls
    // it between starting and drawing its frame.
    void InvokeOnGUI();
    // Every live component, in hierarchy order (persistent set first).
    std::vector<Component*> LiveComponents() const;

    // Scenes.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Replaces the active scene at the end of this frame (at once when called
    // outside a frame).
    void LoadScene(std::string_view name);
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
    const std::string& ActiveSceneName() const { return activeScene_->Name(); }
    Scene& ActiveScene() { return *activeScene_; }
    Scene& PersistentScene() { return persistent_; }
    // New root objects go into the active scene; a scene builder runs with
    // its scene already active.
    Scene& SceneForNewObjects() { return *activeScene_; }

private:
    friend class GameObject;
    void QueueDestroy(GameObject* object) { destroyedObjects_.push_back(object); }
    void QueueDestroy(Component* component) { destroyedComponents_.push_back(component); }

    void RunHooks(FramePhase phase);
    void UpdateComponents(const std::vector<Component*>& live);
    void FlushDestroyed();
    void AdvancePendingLoads();
    void ActivateScene(const std::string& name);

    Clock& clock_;
    std::thread::id mainThread_;
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    long frame_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    int targetFrameRate_ = -1;
    bool runInBackground_ = false;

    MainThreadQueue queue_;
    RoutineScheduler routines_;
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> run;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;

    std::map<std::string, SceneBuilder, std::less<>> builders_;
    Scene persistent_ { "DontDestroyOnLoad" };
    std::unique_ptr<Scene> activeScene_;
    std::vector<std::shared_ptr<SceneLoad>> pendingLoads_;
    std::string pendingImmediateLoad_;

    std::vector<GameObject*> destroyedObjects_;
    std::vector<Component*> destroyedComponents_;
};

} // namespace pagelift
