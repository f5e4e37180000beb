/*
 * Runs the world frame by frame and owns its scenes, routines, hooks and the list of things to
 * destroy. Destruction and scene changes asked for during a frame are only noted, and are carried
 * out at its end by FlushDestroyed and AdvancePendingLoads, so component pointers gathered earlier
 * in the frame stay valid. ActivateScene swaps the active scene, while the persistent one stays
 * until the engine ends.
 */
#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace pagelift {

namespace {

Engine* current = nullptr;

// Adds an object's components before those of its children. An inactive or destroyed object cuts
// off its whole subtree.
void CollectLive(GameObject& object, std::vector<Component*>& live)
{
    if (!object.ActiveSelf() || !object.IsAlive())
        return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (component->Enabled() && component->IsAlive())
            live.push_back(component);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        CollectLive(*object.Child(i), live);
}

void CollectLive(const Scene& scene, std::vector<Component*>& live)
{
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        CollectLive(*scene.Root(i), live);
}

} // namespace

Engine::Engine(Clock& clock)
    : clock_(clock)
    , mainThread_(std::this_thread::get_id())
    , activeScene_(std::make_unique<Scene>(""))
{
    assert(!current && "only one engine may exist at a time");
    current = this;
    // The first frame's step is then counted from the engine's creation and not from the clock's
    // zero.
    time_ = clock_.Now();
}

Engine::~Engine()
{
    // The scenes unload while current is still set, so hooks that run meanwhile can reach the
    // engine.
    activeScene_->Unload();
    persistent_.Unload();
    routines_.Clear();
    current = nullptr;
}

Engine& Engine::Current()
{
    assert(current && "no engine exists");
    return *current;
}

Engine* Engine::TryCurrent()
{
    return current;
}

bool OnMainThread()
{
    // With no engine there is no main thread to compare with, so any thread passes.
    return !current || current->IsMainThread();
}

void Engine::RunFrame()
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    inFrame_ = true;
    ++frame_;
    double now = clock_.Now();
    deltaTime_ = now - time_;
    time_ = now;

    RunHooks(FramePhase::PollInput);
    queue_.Drain();

    // Gathered once for Start, Update and LateUpdate: a component added during these steps waits
    // for the next frame. Each pass checks again whether a component is still active, since an
    // earlier one may have disabled it.
    std::vector<Component*> live = LiveComponents();
    UpdateComponents(live);
    routines_.ResumeFrameWaits(time_, frame_);
    for (Component* component : live) {
        if (component->IsActiveAndEnabled())
            component->LateUpdate();
    }

    RunHooks(FramePhase::Render);
    routines_.ResumeEndOfFrame(frame_);

    FlushDestroyed();
    AdvancePendingLoads();
    inFrame_ = false;
}

void Engine::UpdateComponents(const std::vector<Component*>& live)
{
    // Every Start runs before the first Update, so an Update can rely on what the others set up in
    // Start.
    for (Component* component : live) {
        if (component->IsActiveAndEnabled())
            component->RunStart();
    }
    for (Component* component : live) {
        // A component enabled by a later one's Start has already missed its turn above; started_
        // keeps its Update back until it has had its own Start.
        if (component->IsActiveAndEnabled() && component->started_)
            component->Update();
    }
}

void Engine::Run()
{
    using namespace std::chrono;
    while (!quitRequested_) {
        double start = clock_.Now();
        RunFrame();
        if (targetFrameRate_ > 0) {
            // At 60 frames per second a frame has 16.7 ms; one that took 10 ms sleeps for the
            // other 6.7. With a target of zero or less, as by default, there is no wait.
            double left = 1.0 / targetFrameRate_ - (clock_.Now() - start);
            if (left > 0)
                std::this_thread::sleep_for(duration<double>(left));
        }
    }
}

int Engine::AddHook(FramePhase phase, std::function<void()> hook)
{
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void Engine::RemoveHook(int id)
{
    std::erase_if(hooks_, [id](const Hook& hook) { return hook.id == id; });
}

void Engine::RunHooks(FramePhase phase)
{
    // Goes by index because a hook may add hooks, which can move the vector's storage. The
    // function is copied for the same reason, and so that a hook can remove itself while running.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase == phase) {
            auto run = hooks_[i].run;
            run();
        }
    }
}

std::vector<Component*> Engine::LiveComponents() const
{
    std::vector<Component*> live;
    CollectLive(persistent_, live);
    CollectLive(*activeScene_, live);
    return live;
}

void Engine::InvokeOnGUI()
{
    for (Component* component : LiveComponents()) {
        if (component->IsActiveAndEnabled())
            component->OnGUI();
    }
}

void Engine::RegisterScene(std::string name, SceneBuilder builder)
{
    builders_[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const
{
    return builders_.find(name) != builders_.end();
}

void Engine::LoadScene(std::string_view name)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (!HasScene(name)) {
        Log::Error("Engine", "no scene is registered as " + std::string(name));
        return;
    }
    // Replacing the scene in mid-frame would free components still being updated. If several loads
    // are asked for in one frame, the last name wins.
    if (inFrame_)
        pendingImmediateLoad_ = name;
    else
        ActivateScene(std::string(name));
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(std::string_view name)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    auto load = std::make_shared<SceneLoad>(std::string(name));
    if (!HasScene(name)) {
        Log::Error("Engine", "no scene is registered as " + std::string(name));
        // This load is not queued, so AdvancePendingLoads never makes it ready or done.
        return load;
    }
    pendingLoads_.push_back(load);
    return load;
}

void Engine::FlushDestroyed()
{
    // OnDestroy may destroy more; go round until nothing is left.
    while (!destroyedObjects_.empty() || !destroyedComponents_.empty()) {
        // The lists are emptied before any hook runs, so whatever OnDestroy destroys lands in
        // fresh lists for the next round.
        auto components = std::exchange(destroyedComponents_, {});
        auto objects = std::exchange(destroyedObjects_, {});
        // A component or object whose ancestor also goes is freed with it.
        std::erase_if(components, [](Component* c) { return !c->GetGameObject().IsAlive(); });
        std::erase_if(objects, [](GameObject* o) { return o->Parent() && !o->Parent()->IsAlive(); });
        for (Component* component : components) {
            // The hooks run first, because taking the component out of its object's list frees it.
            component->Retire();
            auto& list = component->GetGameObject().components_;
            std::erase_if(list, [component](const auto& c) { return c.get() == component; });
        }
        // All objects retire before the first is detached, so their OnDestroy hooks can still
        // reach one another.
        for (GameObject* object : objects)
            object->Retire();
        for (GameObject* object : objects)
            object->Detach();
    }
}

void Engine::AdvancePendingLoads()
{
    if (!pendingImmediateLoad_.empty())
        ActivateScene(std::exchange(pendingImmediateLoad_, {}));
    // A load found ready in an earlier frame activates once it is allowed;
    // a new one becomes ready now, so loading always takes at least a frame.
    for (auto& load : pendingLoads_) {
        // A load asked for in frame 10 becomes ready at the end of frame 10 and activates at the
        // end of frame 11 at the earliest.
        if (load->ready_ && load->allowActivation_) {
            ActivateScene(load->sceneName_);
            load->done_ = true;
        } else {
            load->ready_ = true;
        }
    }
    std::erase_if(pendingLoads_, [](const auto& load) { return load->done_; });
}

// The name must be registered, since the lookup is not checked here; LoadScene and LoadSceneAsync
// test it first.
void Engine::ActivateScene(const std::string& name)
{
    auto builder = builders_.find(name)->second;
    activeScene_->Unload();
    // Destroyed objects are flushed while the old scene still exists, so their OnDestroy hooks do
    // not run against the new one. The builder comes last, as the objects it makes go into
    // whichever scene is active.
    FlushDestroyed();
    activeScene_ = std::make_unique<Scene>(name);
    builder();
}

} // namespace pagelift
