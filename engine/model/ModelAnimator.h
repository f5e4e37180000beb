#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/model/AnimatorController.h"
#include "engine/model/ModelData.h"

#include <memory>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;
class MeshRenderer;

// Plays a model clone's animation states: each frame it samples the current
// state's clip onto the clone's node objects and, after every Update, sets
// the joint matrices of its skinned renderers. Enabling it (as when a page
// is found and its model shown) starts the controller's default state again.
class ModelAnimator : public Component {
public:
    // A model's skinned renderer and the objects of its skin's joints.
    struct SkinBinding {
        Ref<MeshRenderer> renderer;
        std::vector<Ref<GameObject>> joints;
        std::vector<glm::mat4> inverseBindMatrices;
    };

    ModelAnimator(std::shared_ptr<const ModelData> data, std::vector<Ref<GameObject>> nodes, std::vector<SkinBinding> skins);

    // Sets the controller and enters its default state.
    void SetController(AnimatorControllerPtr controller);
    const AnimatorControllerPtr& Controller() const { return controller_; }

    // Starts a state from its beginning; false (and a log line) when the
    // controller has no such state or the model no such clip.
    bool Play(std::string_view state);
    const std::string& CurrentState() const { return state_; }
    // Seconds into the current state's clip (wrapped when it loops).
    float StateTime() const { return time_; }
    // A state that does not loop has reached the end of its clip.
    bool IsFinished() const;

protected:
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override { UpdateJoints(); }

private:
    void ApplyPose();
    void UpdateJoints();
    const AnimationClipData* CurrentClip() const;

    std::shared_ptr<const ModelData> data_;
    std::vector<Ref<GameObject>> nodes_;
    std::vector<SkinBinding> skins_;
    std::vector<NodePose> poses_;
    AnimatorControllerPtr controller_;
    std::string state_;
    float time_ = 0.0f;
};

} // namespace pagelift
