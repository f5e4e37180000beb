/*
 * Evaluates animation clips on plain pose data. Sample clamps the time, has Evaluate interpolate
 * each channel between its two surrounding keys, and stores the result in the pose of the
 * channel's node. Channels with no keys or a node outside the given poses are skipped.
 */
#include "engine/model/ModelData.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace pagelift {

namespace {

// Values are stored as xyzw, while this glm constructor takes w first.
glm::quat AsQuat(const glm::vec4& v)
{
    return glm::quat(v.w, v.x, v.y, v.z);
}

// The tangents are per second, so they are scaled by the key distance `dt`; `s` runs from 0 to 1
// between the keys.
glm::vec4 Hermite(const glm::vec4& v0, const glm::vec4& out0, const glm::vec4& v1, const glm::vec4& in1, float dt, float s)
{
    float s2 = s * s;
    float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * dt * out0 + (-2 * s3 + 3 * s2) * v1 + (s3 - s2) * dt * in1;
}

// The channel's value at `time`, as stored (xyz or xyzw).
glm::vec4 Evaluate(const AnimationChannelData& channel, float time)
{
    const auto& times = channel.times;
    bool cubic = channel.interpolation == Interpolation::CubicSpline;
    // A cubic key takes three entries, so key 1 has its in-tangent at 3, value at 4 and
    // out-tangent at 5.
    auto value = [&](std::size_t key) { return channel.values[cubic ? key * 3 + 1 : key]; };
    if (time <= times.front())
        return value(0);
    if (time >= times.back())
        return value(times.size() - 1);
    // The early returns leave a time strictly inside the range, so both `next` and `next - 1` are
    // valid. With keys 0, 1, 2 and time 1, `next` is 2 and `key` is 1.
    std::size_t next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    std::size_t key = next - 1;
    float dt = times[next] - times[key];
    float s = dt > 0 ? (time - times[key]) / dt : 0.0f;
    switch (channel.interpolation) {
    case Interpolation::Step:
        return value(key);
    case Interpolation::CubicSpline:
        return Hermite(value(key), channel.values[key * 3 + 2], value(next), channel.values[next * 3], dt, s);
    case Interpolation::Linear:
        break;
    }
    if (channel.property == AnimatedProperty::Rotation) {
        glm::quat q = glm::slerp(AsQuat(value(key)), AsQuat(value(next)), s);
        return {q.x, q.y, q.z, q.w};
    }
    return glm::mix(value(key), value(next), s);
}

} // namespace

glm::mat4 NodePose::Matrix() const
{
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), translation);
    matrix *= glm::mat4_cast(rotation);
    return glm::scale(matrix, scale);
}

void AnimationClipData::Sample(float time, std::vector<NodePose>& poses) const
{
    float t = std::clamp(time, 0.0f, duration);
    for (const AnimationChannelData& channel : channels) {
        if (channel.node < 0 || static_cast<std::size_t>(channel.node) >= poses.size() || channel.times.empty())
            continue;
        glm::vec4 v = Evaluate(channel, t);
        NodePose& pose = poses[static_cast<std::size_t>(channel.node)];
        switch (channel.property) {
        case AnimatedProperty::Translation:
            pose.translation = glm::vec3(v);
            break;
        case AnimatedProperty::Rotation:
            // Spline interpolation works on each component alone and does not keep unit length.
            pose.rotation = glm::normalize(AsQuat(v));
            break;
        case AnimatedProperty::Scale:
            pose.scale = glm::vec3(v);
            break;
        }
    }
}

const AnimationClipData* ModelData::FindClip(const std::string& clipName) const
{
    for (const AnimationClipData& clip : clips) {
        if (clip.name == clipName)
            return &clip;
    }
    return nullptr;
}

} // namespace pagelift
