/*
 * Generates 16-bit sine samples that the audio tests feed to the encoders as known input.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace pagelift::test {

// `seconds` of a sine at `hertz`, interleaved over `channels`.
inline std::vector<std::int16_t> Tone(double seconds, double hertz, int rate = 22050, int channels = 1)
{
    // Fractions of a frame are cut off. 0.25 s at 44100 Hz gives 11025 frames, so two channels
    // give 22050 samples.
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        auto value = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

} // namespace pagelift::test
