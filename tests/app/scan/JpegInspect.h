#pragma once

#include "engine/gfx/Bitmap.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pagelift::test {

// What a JPEG file's markers say, read independently of the codec that wrote
// it: whether it is baseline JFIF, its size, its components' sampling, its
// quantisation tables (in natural order) and the code lengths of its Huffman
// tables.
struct JpegLayout {
    bool jfif = false;
    bool baseline = false;
    bool progressive = false;
    int width = 0;
    int height = 0;
    // Per component: id, horizontal and vertical sampling, table number.
    struct Component {
        int id, h, v, table;
    };
    std::vector<Component> components;
    std::array<std::vector<int>, 4> quantTables;
    // Per Huffman table (class << 4 | id): the 16 counts of codes per length.
    std::vector<std::pair<int, std::vector<int>>> huffmanCounts;
    std::string error;
};

JpegLayout InspectJpeg(std::span<const std::uint8_t> bytes);

// The standard (Annex K) luminance and chrominance tables scaled for
// `quality` by the usual rule, natural order.
std::vector<int> ScaledStandardTable(bool chrominance, int quality);

// The standard Huffman tables' code counts: DC and AC, luminance and chrominance.
std::vector<int> StandardHuffmanCounts(bool ac, bool chrominance);

// The largest difference of any colour channel between two pictures of one size.
int MaxChannelDifference(const Bitmap& a, const Bitmap& b);
// The mean absolute difference over the colour channels.
double MeanChannelDifference(const Bitmap& a, const Bitmap& b);

} // namespace pagelift::test
