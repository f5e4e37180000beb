/*
 * Reads the header segments of a JPEG so that tests can check how it was encoded, without decoding
 * pixels. The walk goes from marker to marker, passes table and frame segments to small readers
 * that fill one layout, and ends at the start of scan. The remaining functions supply reference
 * tables to compare with that layout, and measure pixel differences between two bitmaps.
 */
#include "tests/app/scan/JpegInspect.h"

#include <algorithm>
#include <cstdlib>

namespace pagelift::test {

namespace {

// Maps a position in the file's zigzag order to its index in row order: the third entry read, k =
// 2, belongs at index 8, the start of the second row.
constexpr int ZigZag[64] = { 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60,
    61, 54, 47, 55, 62, 63 };

// Kept in row order, like the tables ReadQuant fills, so both can be compared index by index.
constexpr int Luminance[64] = { 16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
    14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103,
    121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99 };

constexpr int Chrominance[64] = { 17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99 };

// JPEG stores the high byte first: 0x01 0x40 gives 320.
int Word(std::span<const std::uint8_t> b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

void ReadQuant(std::span<const std::uint8_t> seg, JpegLayout& out)
{
    std::size_t at = 0;
    while (at < seg.size()) {
        // One byte holds two values: 0x11 means 16-bit entries for table 1. A segment may carry
        // several tables, hence the loop.
        const int precision = seg[at] >> 4, id = seg[at] & 15;
        ++at;
        std::vector<int> table(64);
        for (int k = 0; k < 64; ++k) {
            table[ZigZag[k]] = precision ? Word(seg, at + 2 * k) : seg[at + k];
        }
        // Moves past 64 entries of two bytes or one, even when the id is too high to be stored.
        at += precision ? 128 : 64;
        if (id < 4)
            out.quantTables[id] = table;
    }
}

void ReadHuffman(std::span<const std::uint8_t> seg, JpegLayout& out)
{
    std::size_t at = 0;
    // The 17 covers the key byte and 16 counts. The counts add up to the number of symbols that
    // follow, which are skipped: a sum of 12 advances 29 bytes.
    while (at + 17 <= seg.size()) {
        const int key = seg[at];
        std::vector<int> counts(seg.begin() + at + 1, seg.begin() + at + 17);
        int total = 0;
        for (int c : counts)
            total += c;
        out.huffmanCounts.push_back({ key, counts });
        at += 17 + total;
    }
}

void ReadFrame(std::span<const std::uint8_t> seg, JpegLayout& out)
{
    // Byte 0, the sample precision, is passed over, and height comes before width.
    out.height = Word(seg, 1);
    out.width = Word(seg, 3);
    for (int i = 0; i < seg[5]; ++i) {
        const std::size_t at = 6 + 3 * i;
        // The middle byte packs both sampling factors: 0x21 means 2 across and 1 down.
        out.components.push_back({ seg[at], seg[at + 1] >> 4, seg[at + 1] & 15, seg[at + 2] });
    }
}

} // namespace

JpegLayout InspectJpeg(std::span<const std::uint8_t> bytes)
{
    JpegLayout out;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        out.error = "no start of image";
        return out;
    }
    std::size_t at = 2;
    // Ends at the scan header, because the compressed data behind it is not made of segments with
    // lengths.
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) {
            out.error = "marker expected";
            return out;
        }
        const int marker = bytes[at + 1];
        const std::size_t length = Word(bytes, at + 2);
        if (at + 2 + length > bytes.size()) {
            out.error = "segment runs past the end";
            return out;
        }
        // The stored length counts its own two bytes but not the marker. A length of 67 leaves 65
        // bytes, one 8-bit table with its id, and the walk advances 69.
        const auto seg = bytes.subspan(at + 4, length - 2);
        if (marker == 0xE0 && seg.size() >= 5 && std::equal(seg.begin(), seg.begin() + 5, "JFIF"))
            out.jfif = true;
        else if (marker == 0xDB)
            ReadQuant(seg, out);
        else if (marker == 0xC4)
            ReadHuffman(seg, out);
        else if (marker == 0xC0 || marker == 0xC2) {
            out.baseline = marker == 0xC0;
            out.progressive = marker == 0xC2;
            ReadFrame(seg, out);
        } else if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return out;
}

std::vector<int> ScaledStandardTable(bool chrominance, int quality)
{
    const int q = std::clamp(quality, 1, 100);
    // Quality 50 gives 100 and leaves the table as it is. At 75 the scale is 50, so 16 becomes 8;
    // at 100 it is 0, and the clamp below lifts every entry to 1.
    const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    std::vector<int> table(64);
    for (int i = 0; i < 64; ++i) {
        const int standard = chrominance ? Chrominance[i] : Luminance[i];
        table[i] = std::clamp((standard * scale + 50) / 100, 1, 255);
    }
    return table;
}

// Entry i is the number of codes that are i + 1 bits long, the form ReadHuffman records. The DC
// lists add up to 12 codes and the AC lists to 162.
std::vector<int> StandardHuffmanCounts(bool ac, bool chrominance)
{
    if (!ac && !chrominance)
        return { 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    if (!ac)
        return { 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 };
    if (!chrominance)
        return { 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d };
    return { 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77 };
}

int MaxChannelDifference(const Bitmap& a, const Bitmap& b)
{
    int worst = 0;
    // Only the bytes both bitmaps have are compared, so a difference in size does not show in the
    // result. The fourth byte of a pixel, alpha, is ignored.
    for (std::size_t i = 0; i < a.ByteSize() && i < b.ByteSize(); ++i) {
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(a.Data()[i] - b.Data()[i]));
    }
    return worst;
}

double MeanChannelDifference(const Bitmap& a, const Bitmap& b)
{
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.ByteSize() && i < b.ByteSize(); ++i) {
        if (i % 4 != 3) {
            sum += std::abs(a.Data()[i] - b.Data()[i]);
            ++count;
        }
    }
    // Divides by the channels counted, so differences of 3, 0 and 0 in one pixel give 1.0. Empty
    // bitmaps give 0 instead of a division by zero.
    return count ? sum / count : 0.0;
}

} // namespace pagelift::test
