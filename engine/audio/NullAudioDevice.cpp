/*
 * Tells whether a voice sounds by comparing the clock with its start plus the clip length noted in
 * StartVoice.
 */
#include "engine/audio/NullAudioDevice.h"

#include "engine/core/Clock.h"

#include <algorithm>

namespace pagelift {

bool NullAudioDevice::StartVoice(const Voice& voice, const AudioClipPtr& clip)
{
    // Drops lengths whose voice Find no longer returns, so the list does not grow with each play.
    std::erase_if(lengths_, [this](const Length& l) { return !Find(l.id); });
    lengths_.push_back({voice.id, clip->Length()});
    return true;
}

bool NullAudioDevice::VoiceSounding(const Voice& voice) const
{
    if (voice.loop)
        return true;
    // A 1.5 second clip started at 2.0 counts as ended at exactly 3.5.
    auto it = std::find_if(lengths_.begin(), lengths_.end(), [&](const Length& l) { return l.id == voice.id; });
    return it != lengths_.end() && GetClock().Now() < voice.startedAt + it->seconds;
}

} // namespace pagelift
