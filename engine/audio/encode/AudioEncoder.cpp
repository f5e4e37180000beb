/*
 * Turns interleaved 16-bit samples into the bytes of a WAV or Ogg Vorbis file, built up in a
 * vector. The WAV path writes a fixed header and then the samples through Put. The Ogg path sends
 * its header packets first, then feeds the samples in blocks to a VorbisStream, calling Drain
 * after each block to move finished pages to the output, and ends by signalling the end of the
 * sound and draining once more.
 */
#include "engine/audio/encode/AudioEncoder.h"

#include "engine/core/Log.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace pagelift {

namespace {

// Writes the lowest bytes first, as WAV wants on any machine: 44100 (0xAC44) in 4 bytes becomes 44
// AC 00 00.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The state of one libvorbis encode, released in reverse order of set-up.
struct VorbisStream {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set only once every part is set up; when the encoder refuses the settings, the destructor
    // clears info alone, since the rest was never initialised.
    bool ready = false;

    VorbisStream(int channels, int rate, float quality)
    {
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
            return;
        vorbis_comment_init(&comment);
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        // A fixed serial number keeps the bytes the same from run to run.
        ogg_stream_init(&stream, 0x706c6674);
        ready = true;
    }
    ~VorbisStream()
    {
        if (ready) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            vorbis_comment_clear(&comment);
        }
        vorbis_info_clear(&info);
    }

    // Takes each block the analysis has ready through the bitrate stage into packets, and the
    // packets into pages. Only full pages are normally written; packets short of a page wait in
    // the stream for a later call.
    void Drain(std::vector<std::uint8_t>& out)
    {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page))
                    AppendPage(out, page);
            }
        }
    }
};

} // namespace

std::vector<std::uint8_t> AudioEncoder::EncodeWav(std::span<const std::int16_t> samples, int channels, int rate)
{
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutText(out, "RIFF");
    // The RIFF size leaves out its own 8 leading bytes, hence 36 and not 44: 200 samples make 400
    // data bytes and a size of 436.
    Put(out, 36 + dataBytes, 4);
    PutText(out, "WAVEfmt ");
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, static_cast<std::uint32_t>(channels), 2);
    Put(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
    Put(out, static_cast<std::uint32_t>(channels * 2), 2);
    Put(out, 16, 2);
    PutText(out, "data");
    Put(out, dataBytes, 4);
    for (std::int16_t sample : samples)
        Put(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

std::vector<std::uint8_t> AudioEncoder::EncodeOgg(std::span<const std::int16_t> samples, int channels, int rate, float quality)
{
    VorbisStream vorbis(channels, rate, quality);
    if (!vorbis.ready) {
        Log::Error("AudioEncoder", "Vorbis refuses " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
        return {};
    }
    std::vector<std::uint8_t> out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vorbis.dsp, &vorbis.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&vorbis.stream, &header);
    ogg_stream_packetin(&vorbis.stream, &comments);
    ogg_stream_packetin(&vorbis.stream, &codebooks);
    ogg_page page;
    // Flushing closes the header pages even if not full, because Vorbis audio has to begin on a
    // new page.
    while (ogg_stream_flush(&vorbis.stream, &page))
        AppendPage(out, page);

    constexpr std::size_t Block = 4096;
    // Samples that do not fill a whole frame at the end are left out: 7 stereo samples make 3
    // frames.
    std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    // 10000 frames go in as 4096, 4096 and 1808.
    for (std::size_t start = 0; start < frames; start += Block) {
        std::size_t count = std::min(Block, frames - start);
        float** buffer = vorbis_analysis_buffer(&vorbis.dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            // Splits the interleaved samples into one buffer per channel: frame 5 of channel 1 in
            // stereo is sample 11. Dividing by 32768 maps the range to -1 up to just under 1.
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(start + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] / 32768.0f;
        }
        vorbis_analysis_wrote(&vorbis.dsp, static_cast<int>(count));
        vorbis.Drain(out);
    }
    // A count of zero tells the encoder that the sound is over, so the next Drain gets the
    // remaining blocks and the last packet is marked as the end.
    vorbis_analysis_wrote(&vorbis.dsp, 0);
    vorbis.Drain(out);
    while (ogg_stream_flush(&vorbis.stream, &page))
        AppendPage(out, page);
    return out;
}

} // namespace pagelift
