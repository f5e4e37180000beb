/*
 * Makes a theme's narration and background music as encoded bytes. Narration has Run start
 * espeak-ng and reads back the file it wrote, or falls back on Tune when speech is off or fails.
 * BackgroundMusic mixes two tunes into stereo. The notes follow from the seed alone, so the same
 * seed picks the same melody.
 */
#include "tools/themegen/Sounds.h"

#include "engine/audio/encode/AudioEncoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

extern char** environ;

namespace pagelift::themegen {

namespace {

// Runs a program found on PATH with these arguments (no shell) and waits.
bool Run(std::vector<std::string> args)
{
    // The pointers refer into args, which lives until Run returns, and the list must end with a
    // null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Notes of a pentatonic scale, chosen from the seed.
std::vector<std::int16_t> Tune(std::uint32_t seed, int notes, double noteSeconds, int rate, double loudness)
{
    static const double scale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25};
    std::vector<std::int16_t> samples;
    auto perNote = static_cast<std::size_t>(noteSeconds * rate);
    std::uint32_t state = seed * 2654435761u + 7u;
    for (int n = 0; n < notes; ++n) {
        state = state * 1664525u + 1013904223u;
        double hertz = scale[(state >> 16) % 6];
        for (std::size_t i = 0; i < perNote; ++i) {
            double t = static_cast<double>(i) / rate;
            // The rise from silence takes 25 ms and avoids a click; the fade leaves about 5
            // percent at the note's end.
            double envelope = std::min(1.0, t * 40.0) * std::exp(-3.0 * t / noteSeconds);
            double wave = std::sin(2 * std::numbers::pi * hertz * t) + 0.3 * std::sin(4 * std::numbers::pi * hertz * t);
            // The wave stays within 1.3, so dividing by it keeps samples within 20000 times
            // loudness, which fits 16 bits for a loudness up to 1.
            samples.push_back(static_cast<std::int16_t>(loudness * 20000.0 * envelope * wave / 1.3));
        }
    }
    return samples;
}

} // namespace

bool SpeechAvailable()
{
    return Run({"espeak-ng", "--version"});
}

std::vector<std::uint8_t> Narration(const std::string& text, const std::string& voice, std::uint32_t seed, bool speak, const std::filesystem::path& scratch)
{
    if (speak) {
        auto file = scratch / "narration.wav";
        // A file left from an earlier run must not pass for this one's output. The name is fixed,
        // so two calls may not use the same scratch folder at once.
        std::filesystem::remove(file);
        if (Run({"espeak-ng", "-v", voice, "-s", "140", "-w", file.string(), text})) {
            std::ifstream in(file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            std::filesystem::remove(file);
            if (!bytes.empty())
                return bytes;
        }
    }
    return AudioEncoder::EncodeWav(Tune(seed, 4, 0.25, 22050, 0.8), 1, 22050);
}

std::vector<std::uint8_t> BackgroundMusic(std::uint32_t seed)
{
    constexpr int Rate = 44100;
    std::vector<std::int16_t> melody = Tune(seed, 16, 0.5, Rate, 0.5);
    std::vector<std::int16_t> bass = Tune(seed + 99, 8, 1.0, Rate, 0.3);
    std::vector<std::int16_t> stereo;
    stereo.reserve(melody.size() * 2);
    for (std::size_t i = 0; i < melody.size(); ++i) {
        // Both tunes last 8 s, or 352800 samples, so the check matters only if their lengths
        // change. At these loudnesses the sum stays within 13000, far from the clamp.
        int low = i < bass.size() ? bass[i] / 2 : 0;
        stereo.push_back(static_cast<std::int16_t>(std::clamp(melody[i] + low, -32000, 32000)));
        stereo.push_back(static_cast<std::int16_t>(std::clamp(melody[i] / 2 + low, -32000, 32000)));
    }
    return AudioEncoder::EncodeOgg(stereo, 2, Rate, 0.2f);
}

} // namespace pagelift::themegen
