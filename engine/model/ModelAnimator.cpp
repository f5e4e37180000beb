/*
 * Turns a controller's current state into a pose on the clone's node objects. Play picks a state
 * and rewinds, Update advances the time, and both end in ApplyPose, which samples the clip and
 * writes local transforms. UpdateJoints then reads the resulting world matrices, so it must run
 * after the nodes have been moved.
 */
#include "engine/model/ModelAnimator.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/MeshRenderer.h"

#include <cmath>

namespace pagelift {

ModelAnimator::ModelAnimator(std::shared_ptr<const ModelData> data, std::vector<Ref<GameObject>> nodes, std::vector<SkinBinding> skins)
    : data_(std::move(data)), nodes_(std::move(nodes)), skins_(std::move(skins))
{
    UpdateJoints();
}

void ModelAnimator::SetController(AnimatorControllerPtr controller)
{
    controller_ = std::move(controller);
    // Cleared first, so if Play fails no old state name is left and Update does nothing.
    state_.clear();
    if (controller_)
        Play(controller_->defaultState);
}

bool ModelAnimator::Play(std::string_view state)
{
    const AnimatorController::State* found = controller_ ? controller_->FindState(state) : nullptr;
    if (!found || !data_->FindClip(found->clip)) {
        Log::Error("ModelAnimator", GetGameObject().Name() + ": no state or clip \"" + std::string(state) + "\"");
        return false;
    }
    state_ = found->name;
    time_ = 0.0f;
    ApplyPose();
    return true;
}

bool ModelAnimator::IsFinished() const
{
    const AnimationClipData* clip = CurrentClip();
    const AnimatorController::State* state = controller_ ? controller_->FindState(state_) : nullptr;
    return clip && state && !state->loop && time_ >= clip->duration;
}

void ModelAnimator::OnEnable()
{
    if (controller_)
        Play(controller_->defaultState);
}

void ModelAnimator::Update()
{
    const AnimationClipData* clip = CurrentClip();
    if (!clip)
        return;
    // Safe to dereference: CurrentClip returns a clip only when the controller has this state.
    const AnimatorController::State& state = *controller_->FindState(state_);
    time_ += static_cast<float>(Engine::Current().DeltaTime()) * state.speed;
    // The second fmod handles negative speeds. With a 2 s clip, -0.5 stays -0.5 after the first,
    // becomes 1.5 by adding the duration, and 1.5 is kept. A state that does not loop stops
    // exactly on the duration, which IsFinished tests for.
    if (state.loop && clip->duration > 0.0f)
        time_ = std::fmod(std::fmod(time_, clip->duration) + clip->duration, clip->duration);
    else
        time_ = std::clamp(time_, 0.0f, clip->duration);
    ApplyPose();
}

const AnimationClipData* ModelAnimator::CurrentClip() const
{
    if (!controller_ || state_.empty())
        return nullptr;
    const AnimatorController::State* state = controller_->FindState(state_);
    return state ? data_->FindClip(state->clip) : nullptr;
}

void ModelAnimator::ApplyPose()
{
    const AnimationClipData* clip = CurrentClip();
    if (!clip)
        return;
    // Starts from the model's rest pose each time, because Sample leaves nodes without a channel
    // alone; otherwise they would keep the pose of an earlier state.
    poses_.resize(data_->nodes.size());
    for (std::size_t i = 0; i < poses_.size(); ++i)
        poses_[i] = data_->nodes[i].pose;
    clip->Sample(time_, poses_);
    for (std::size_t i = 0; i < nodes_.size() && i < poses_.size(); ++i) {
        if (GameObject* node = nodes_[i].Get()) {
            Transform& transform = node->GetTransform();
            transform.SetLocalPosition(poses_[i].translation);
            transform.SetLocalRotation(poses_[i].rotation);
            transform.SetLocalScale(poses_[i].scale);
        }
    }
}

void ModelAnimator::UpdateJoints()
{
    for (SkinBinding& skin : skins_) {
        MeshRenderer* renderer = skin.renderer.Get();
        if (!renderer)
            continue;
        // Read right to left, the product below takes a vertex from bind pose into joint space,
        // then to the world, then into the renderer's own space. A joint whose object is gone gets
        // the identity.
        glm::mat4 toRenderer = glm::inverse(renderer->GetTransform().LocalToWorldMatrix());
        renderer->jointMatrices.resize(skin.joints.size());
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            GameObject* joint = skin.joints[j].Get();
            renderer->jointMatrices[j] = joint ? toRenderer * joint->GetTransform().LocalToWorldMatrix() * skin.inverseBindMatrices[j] : glm::mat4(1.0f);
        }
    }
}

} // namespace pagelift
