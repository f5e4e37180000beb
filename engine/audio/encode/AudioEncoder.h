#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pagelift {

// Writes 16-bit PCM (interleaved channels) as a sound file. The output
// depends only on the input, so generated themes are the same every run.
class AudioEncoder {
public:
    static std::vector<std::uint8_t> EncodeWav(std::span<const std::int16_t> samples, int channels, int rate);
    // Ogg Vorbis at a quality of -0.1 to 1; empty when the encoder refuses.
    static std::vector<std::uint8_t> EncodeOgg(std::span<const std::int16_t> samples, int channels, int rate, float quality = 0.4f);
};

} // namespace pagelift
