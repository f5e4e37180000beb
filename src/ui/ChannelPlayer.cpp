/*
 * Subscribes a player to its volume channel while it is enabled and applies each volume it
 * receives to the source the subclass supplies.
 */
#include "src/ui/ChannelPlayer.h"

#include "engine/core/Log.h"

namespace pagelift {

ChannelPlayer::ChannelPlayer(SubjectType channel, float (*currentVolume)(), const char* tag)
    : channel_(channel), currentVolume_(currentVolume), tag_(tag)
{
}

void ChannelPlayer::OnEnable()
{
    Subject::Attach(this, { channel_ });
    // Reads the current setting because changes made while the player was disabled were not
    // delivered to it.
    if (AudioSource* source = Source())
        source->SetVolume(currentVolume_());
}

void ChannelPlayer::OnDisable()
{
    Subject::Detach(this, { channel_ });
}

void ChannelPlayer::Notify(INotifier*, SubjectType type, const std::any& data)
{
    if (type != channel_)
        return;
    const std::optional<float> volume = Subject::ReadFloat(data);
    // An unreadable value leaves the volume as it was.
    if (!volume) {
        Log::Error(tag_, "Cannot parse volume");
        return;
    }
    if (AudioSource* source = Source())
        source->SetVolume(*volume);
}

} // namespace pagelift
