#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/AnimationClip.h"

#include <map>
#include <string>

namespace pagelift {

// Plays named states ("Show", "Hide", "Close") of an interface element, each
// a clip. A state runs on engine time from its start to the clip's full
// length, holds its last frame, and raises onStateFinished once at the end.
// Playing a state starts it over, whatever was playing.
class Animator : public Component {
public:
    void AddState(const std::string& state, AnimationClipPtr clip);
    bool HasState(const std::string& state) const;

    // False (and a log line) for an unknown state.
    bool Play(const std::string& state);
    const std::string& CurrentState() const { return current_; }
    bool IsPlaying() const { return playing_; }
    // Seconds into the current state.
    float StateTime() const { return time_; }

    Event<const std::string&> onStateFinished;

protected:
    void Update() override;

private:
    void Apply(const AnimationClip& clip, float t);

    std::map<std::string, AnimationClipPtr, std::less<>> states_;
    std::string current_;
    float time_ = 0.0f;
    bool playing_ = false;
    bool fresh_ = false;
};

} // namespace pagelift
