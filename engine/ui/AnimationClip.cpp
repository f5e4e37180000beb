/*
 * Builds the two stock panel clips as mirror images: alpha runs between 0 and 1 and scale between
 * 0.8 and 1.
 */
#include "engine/ui/AnimationClip.h"

namespace pagelift {

std::shared_ptr<AnimationClip> AnimationClip::PopIn(float length)
{
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "PopIn";
    clip->length = length;
    clip->easing = Easing::EaseOut;
    clip->alpha = Channel<float> {0.0f, 1.0f};
    clip->scale = Channel<glm::vec3> {glm::vec3(0.8f), glm::vec3(1.0f)};
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::PopOut(float length)
{
    // Position stays empty in both clips, so playing them leaves the panel where its layout put
    // it.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "PopOut";
    clip->length = length;
    clip->easing = Easing::EaseInOut;
    clip->alpha = Channel<float> {1.0f, 0.0f};
    clip->scale = Channel<glm::vec3> {glm::vec3(1.0f), glm::vec3(0.8f)};
    return clip;
}

} // namespace pagelift
