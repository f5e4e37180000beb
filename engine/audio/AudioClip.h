#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pagelift {

enum class AudioFormat { Wav, Ogg };

// A sound as loaded from a WAV or Ogg Vorbis file. It keeps the file's bytes
// (an audio backend decodes them when the clip first plays) and what its
// header says: channels, rate and length. Loading reads the headers fully,
// so a damaged file is refused here, not when it is about to play.
class AudioClip {
public:
    // Bounds beyond which a file is refused as damaged.
    static constexpr int MaxChannels = 8;
    static constexpr int MinRate = 4000;
    static constexpr int MaxRate = 192000;
    static constexpr double MaxLengthSeconds = 3600.0;

    // None (and one log line) when the bytes are not a sound we can play.
    static std::shared_ptr<AudioClip> Load(std::vector<std::uint8_t> bytes, std::string name);

    const std::string& Name() const { return name_; }
    AudioFormat Format() const { return format_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return rate_; }
    std::uint64_t Frames() const { return frames_; }
    double Length() const { return static_cast<double>(frames_) / rate_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    AudioClip() = default;

    std::string name_;
    AudioFormat format_ = AudioFormat::Wav;
    int channels_ = 0;
    int rate_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> bytes_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

} // namespace pagelift
