/*
 * Plays voices on SDL_mixer channels. StartVoice takes a decoded chunk from ChunkFor, which keeps
 * one for each clip still in use, and notes in channelVoices_ which voice took the channel.
 * Stopping, volume changes and the sounding test find that channel again through ChannelOf. Open
 * starts SDL audio and then the mixer before a device exists, and the destructor undoes both in
 * reverse.
 */
#include "engine/audio/MixerAudioDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace pagelift {

namespace {

constexpr const char* Tag = "MixerAudioDevice";
constexpr int Channels = 16;

// Scales a volume of 0 to 1 onto the mixer's 0 to 128, rounding to the nearest step: 0.3 gives
// 38.4 and so 38.
int MixerVolume(float volume)
{
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

} // namespace

MixerAudioDevice::MixerAudioDevice(Clock& clock)
    : AudioDevice(clock)
{
}

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(Clock& clock)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(Tag, std::string("cannot start SDL audio: ") + SDL_GetError());
        return nullptr;
    }
    // The buffer of 1024 frames at 44100 Hz holds about 23 ms of sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Error(Tag, std::string("cannot open audio output: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(Channels);
    Log::Info(Tag, std::string("audio output on driver ") + SDL_GetCurrentAudioDriver());
    return std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(clock));
}

MixerAudioDevice::~MixerAudioDevice()
{
    // Channels must stop before the chunks they read from are freed.
    Mix_HaltChannel(-1);
    for (auto& [key, cached] : chunks_)
        Mix_FreeChunk(static_cast<Mix_Chunk*>(cached.chunk));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* MixerAudioDevice::ChunkFor(const AudioClipPtr& clip)
{
    // Clips that are gone free their decoded sound; an address reused by a
    // new clip must not find the old one's.
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.clip.expired()) {
            Mix_FreeChunk(static_cast<Mix_Chunk*>(it->second.chunk));
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
    if (auto it = chunks_.find(clip.get()); it != chunks_.end())
        return it->second.chunk;
    auto bytes = clip->Bytes();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The stream reads the clip's bytes in place; the 1 makes the loader close the stream, even
    // when decoding fails.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (!chunk) {
        Log::Error(Tag, "cannot decode \"" + clip->Name() + "\": " + Mix_GetError());
        return nullptr;
    }
    chunks_[clip.get()] = {clip, chunk};
    return chunk;
}

bool MixerAudioDevice::StartVoice(const Voice& voice, const AudioClipPtr& clip)
{
    auto* chunk = static_cast<Mix_Chunk*>(ChunkFor(clip));
    if (!chunk)
        return false;
    int channel = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
    if (channel < 0) {
        Log::Warning(Tag, "no free channel for \"" + clip->Name() + "\": " + Mix_GetError());
        return false;
    }
    // A channel keeps the volume of its last sound, so it is set anew at each start.
    Mix_Volume(channel, MixerVolume(voice.volume));
    // When a finished voice's channel is reused, this replaces its entry, and ChannelOf then gives
    // -1 for the old voice.
    channelVoices_[channel] = voice.id;
    return true;
}

int MixerAudioDevice::ChannelOf(VoiceId voice) const
{
    for (const auto& [channel, owner] : channelVoices_) {
        if (owner == voice)
            return channel;
    }
    return -1;
}

void MixerAudioDevice::StopVoice(VoiceId voice)
{
    if (int channel = ChannelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
        channelVoices_.erase(channel);
    }
}

void MixerAudioDevice::ChangeVoice(const Voice& voice)
{
    if (int channel = ChannelOf(voice.id); channel >= 0)
        Mix_Volume(channel, MixerVolume(voice.volume));
}

bool MixerAudioDevice::VoiceSounding(const Voice& voice) const
{
    int channel = ChannelOf(voice.id);
    // Mix_Playing counts paused channels too, so a voice still sounds while the output is paused.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioDevice::PauseOutput(bool paused)
{
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

} // namespace pagelift
