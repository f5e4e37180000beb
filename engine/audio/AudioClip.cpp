/*
 * Tells a sound's format from its leading bytes, has SDL or libvorbisfile read its channels, rate
 * and length in frames, and keeps those beside the undecoded bytes. Load picks the reader; a
 * reader that fails returns no header and leaves its reason in the error text, which Load logs
 * before returning null.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace pagelift {

namespace {

constexpr const char* Tag = "AudioClip";

struct Header {
    AudioFormat format;
    int channels;
    int rate;
    std::uint64_t frames;
};

// The size is tested first, so input shorter than the text gives false and memcmp stays inside the
// bytes.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* text)
{
    std::size_t length = std::strlen(text);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// The caller must make sure that four bytes exist at this position. The top byte is widened to
// unsigned before its shift, as a value of 128 or more would reach the sign bit of an int.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// SDL allocates what a chunk header claims before reading it, so a tiny file
// claiming a 4 GB "data" chunk would cost 4 GB: every chunk must fit the file.
bool ChunksFit(std::span<const std::uint8_t> bytes, std::string& error)
{
    // The first chunk follows 12 bytes: "RIFF", a size and "WAVE".
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::uint64_t length = Le32(bytes, at + 4);
        // The loop condition guarantees eight bytes here, so the subtraction cannot wrap below
        // zero.
        if (length > bytes.size() - at - 8) {
            error = "chunk \"" + std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)) + "\" runs past the end of the file";
            return false;
        }
        // RIFF pads a chunk of odd length with one byte: a length of 5 moves on by 8 + 5 + 1 = 14.
        // Fewer than eight bytes left at the end finish the loop without an error.
        at += 8 + length + (length & 1);
    }
    return true;
}

std::optional<Header> ReadWav(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (!ChunksFit(bytes, error))
        return std::nullopt;
    // SDL takes the size as an int, so this test must come before the cast below.
    if (bytes.size() > static_cast<std::size_t>(SDL_MAX_SINT32)) {
        error = "file too large";
        return std::nullopt;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec;
    Uint8* pcm = nullptr;
    Uint32 length = 0;
    // The 1 hands the stream to SDL, which closes it on failure too.
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &pcm, &length)) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // Only the decoded length is needed, so the samples are released at once.
    SDL_FreeWAV(pcm);
    // With 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes, so 176400 bytes make 44100 frames.
    std::uint32_t frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * std::max<int>(spec.channels, 1);
    return Header {AudioFormat::Wav, spec.channels, spec.freq, frameBytes ? length / frameBytes : 0};
}

// Ogg Vorbis read straight from memory through libvorbisfile's callbacks.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    // Follows fread: copies at most what is left and returns the number of whole items, 0 at the
    // end. Seek keeps the position within the bytes, so the remaining size never wraps.
    static size_t Read(void* out, size_t size, size_t count, void* self)
    {
        auto& reader = *static_cast<MemoryReader*>(self);
        std::size_t wanted = size * count;
        std::size_t n = std::min(wanted, reader.bytes.size() - reader.at);
        std::memcpy(out, reader.bytes.data() + reader.at, n);
        reader.at += n;
        return size ? n / size : 0;
    }
    // A target outside the bytes returns -1 and leaves the position alone. The exact end is
    // allowed, since libvorbisfile seeks there to find the stream's length.
    static int Seek(void* self, ogg_int64_t offset, int whence)
    {
        auto& reader = *static_cast<MemoryReader*>(self);
        ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.at) : static_cast<ogg_int64_t>(reader.bytes.size());
        ogg_int64_t target = base + offset;
        if (target < 0 || target > static_cast<ogg_int64_t>(reader.bytes.size()))
            return -1;
        reader.at = static_cast<std::size_t>(target);
        return 0;
    }
    static long Tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->at); }
};

std::optional<Header> ReadOgg(std::span<const std::uint8_t> bytes, std::string& error)
{
    MemoryReader reader {bytes};
    // There is no close callback because the reader is a local that merely views the caller's
    // bytes.
    ov_callbacks callbacks {&MemoryReader::Read, &MemoryReader::Seek, nullptr, &MemoryReader::Tell};
    OggVorbis_File file;
    if (int code = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks); code != 0) {
        error = "not a readable Ogg Vorbis stream (libvorbisfile " + std::to_string(code) + ")";
        return std::nullopt;
    }
    std::optional<Header> header;
    const vorbis_info* info = ov_info(&file, -1);
    // The -1 asks for the total over the whole stream; a negative result is an error code, not a
    // length.
    ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (!info || frames < 0)
        error = "Ogg Vorbis stream without a length";
    else
        header = Header {AudioFormat::Ogg, info->channels, static_cast<int>(info->rate), static_cast<std::uint64_t>(frames)};
    // Reached with or without a header, so an opened file is always cleared.
    ov_clear(&file);
    return header;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Load(std::vector<std::uint8_t> bytes, std::string name)
{
    std::string error;
    std::optional<Header> header;
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE"))
        header = ReadWav(bytes, error);
    else if (StartsWith(bytes, 0, "OggS"))
        header = ReadOgg(bytes, error);
    else
        error = "neither a WAV nor an Ogg file";

    // The rate is checked before the length, so the division below never sees a rate of zero.
    if (header && (header->channels < 1 || header->channels > MaxChannels || header->rate < MinRate || header->rate > MaxRate))
        error = "unsupported layout: " + std::to_string(header->channels) + " channels at " + std::to_string(header->rate) + " Hz";
    else if (header && static_cast<double>(header->frames) / header->rate > MaxLengthSeconds)
        error = "longer than an hour";
    // A header may have been read and still be refused by the bounds above, so the error text is
    // tested as well.
    if (!error.empty() || !header) {
        Log::Error(Tag, "cannot load \"" + name + "\": " + error);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->format_ = header->format;
    clip->channels_ = header->channels;
    clip->rate_ = header->rate;
    clip->frames_ = header->frames;
    clip->bytes_ = std::move(bytes);
    return clip;
}

} // namespace pagelift
