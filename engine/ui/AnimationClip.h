#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>

namespace pagelift {

enum class Easing { Linear, EaseOut, EaseInOut };

// A tween of an interface element over `length` seconds: its alpha (through
// a CanvasGroup), its scale and its anchored position, each from a start to
// an end value. Channels left empty are not touched.
struct AnimationClip {
    template <typename T>
    struct Channel {
        T from;
        T to;
    };

    std::string name;
    float length = 0.25f;
    Easing easing = Easing::EaseOut;
    std::optional<Channel<float>> alpha;
    std::optional<Channel<glm::vec3>> scale;
    std::optional<Channel<glm::vec2>> position;

    // The usual opening and closing of a panel: fade and grow in, fade and
    // shrink out.
    static std::shared_ptr<AnimationClip> PopIn(float length = 0.25f);
    static std::shared_ptr<AnimationClip> PopOut(float length = 0.2f);
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

} // namespace pagelift
