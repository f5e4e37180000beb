#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/ui/Subject.h"

namespace pagelift {

// One sound channel of the app (music or speaker): an audio source whose
// volume follows the channel's notices while the player is enabled, and is
// read afresh from the app's settings each time it is enabled, so a player
// that missed notices catches up.
class ChannelPlayer : public Component, public IObserver {
public:
    void Notify(INotifier* notifier, SubjectType type, const std::any& data) override;

protected:
    ChannelPlayer(SubjectType channel, float (*currentVolume)(), const char* tag);

    void OnEnable() override;
    void OnDisable() override;

    virtual AudioSource* Source() const = 0;

private:
    SubjectType channel_;
    float (*currentVolume_)();
    const char* tag_;
};

} // namespace pagelift
