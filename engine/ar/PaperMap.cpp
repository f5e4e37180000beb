/*
 * Sorts the texels of a capture into paper, open and ink from a line map scaled to the capture's
 * size. Texels away from lines are open, those connected to the band next to the edge are paper,
 * and the strongest line texels are ink. The same border is cut from the three, and long lists are
 * thinned.
 */
#include "engine/ar/PaperMap.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <set>

namespace pagelift {

namespace {

// Line-map levels: above kNearLine a texel belongs to a line or its soft
// edge; above kInk it is the line's dark middle.
constexpr int kNearLine = 40;
constexpr int kInk = 160;
// Enough samples that noise averages out, few enough to stay cheap.
constexpr std::size_t kMaxPaper = 700;
constexpr std::size_t kMaxOpen = 600;
constexpr std::size_t kMaxInk = 150;

std::vector<int> Indices(const cv::Mat& mask, std::size_t limit)
{
    std::vector<int> all;
    for (int y = 0; y < mask.rows; ++y) {
        const auto* row = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < mask.cols; ++x) {
            if (row[x])
                all.push_back(y * mask.cols + x);
        }
    }
    if (all.size() <= limit)
        return all;
    std::vector<int> thinned;
    thinned.reserve(limit);
    // Steps evenly through the hits in row order: 1400 hits with a limit of 700 keep hits 0, 2, 4
    // and so on, so the sample still runs from top to bottom.
    for (std::size_t i = 0; i < limit; ++i)
        thinned.push_back(all[i * all.size() / limit]);
    return thinned;
}

// The open regions that reach the band next to the edge.
cv::Mat OpenToEdge(const cv::Mat& open, int border)
{
    cv::Mat labels;
    // Four-way neighbours, so regions that meet only at a corner stay apart.
    cv::connectedComponents(open, labels, 4, CV_32S);
    std::set<int> touching;
    const int right = open.cols - 1 - border, bottom = open.rows - 1 - border;
    for (int x = border; x <= right; ++x) {
        touching.insert(labels.at<int>(border, x));
        touching.insert(labels.at<int>(bottom, x));
    }
    for (int y = border; y <= bottom; ++y) {
        touching.insert(labels.at<int>(y, border));
        touching.insert(labels.at<int>(y, right));
    }
    // Label 0 is the mask's background, here the texels near lines, not an open region.
    touching.erase(0);
    cv::Mat paper = cv::Mat::zeros(open.size(), CV_8U);
    for (int y = 0; y < open.rows; ++y) {
        for (int x = 0; x < open.cols; ++x) {
            if (touching.count(labels.at<int>(y, x)))
                paper.at<std::uint8_t>(y, x) = 255;
        }
    }
    return paper;
}

} // namespace

PaperMap PaperMap::Build(const GrayBuffer& lineMap, int width, int height)
{
    PaperMap map;
    map.width = width;
    map.height = height;
    // Sizes this small, or a line map with too few pixels, give a map with empty lists.
    if (width < 8 || height < 8 || lineMap.width <= 0 || lineMap.height <= 0 ||
        lineMap.pixels.size() < std::size_t(lineMap.width) * lineMap.height)
        return map;
    const cv::Mat reference(lineMap.height, lineMap.width, CV_8U, const_cast<std::uint8_t*>(lineMap.pixels.data()));
    cv::Mat lines;
    cv::resize(reference, lines, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    cv::Mat nearLine = lines > kNearLine;
    // The 5 by 5 square widens lines by two texels on each side.
    cv::dilate(nearLine, nearLine, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    cv::Mat open = ~nearLine;
    // About a hundredth of the longer side, but at least 2: 512 gives 562 / 100 = 5. OpenToEdge
    // must get the same value, since it looks for paper along the first row and column inside it.
    const int border = std::max(2, (std::max(width, height) + 50) / 100);
    const cv::Rect inner(border, border, width - 2 * border, height - 2 * border);
    cv::Mat withinBorder = cv::Mat::zeros(open.size(), CV_8U);
    withinBorder(inner).setTo(255);
    open &= withinBorder;
    map.paper = Indices(OpenToEdge(open, border), kMaxPaper);
    map.open = Indices(open, kMaxOpen);
    map.ink = Indices((lines > kInk) & withinBorder, kMaxInk);
    return map;
}

} // namespace pagelift
