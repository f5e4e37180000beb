#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pagelift::themegen {

// Whether espeak-ng can be run; without it narration is a short tune.
bool SpeechAvailable();

// A WAV narration of `text` in `voice` ("vi", "en-us"), spoken by espeak-ng
// when it is available, else a tune made from `seed`. `scratch` is a folder
// for espeak-ng's output file.
std::vector<std::uint8_t> Narration(const std::string& text, const std::string& voice, std::uint32_t seed, bool speak, const std::filesystem::path& scratch);

// A looping Ogg Vorbis tune for the theme's background music.
std::vector<std::uint8_t> BackgroundMusic(std::uint32_t seed);

} // namespace pagelift::themegen
