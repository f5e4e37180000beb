/*
 * Draws a line-art page from a seed and colours such a page in, all with OpenCV on the CPU.
 * DrawLineArtPage lays down a frame, a ground line, an animal and loose shapes, each taking its
 * sizes from one shared Dice, so adding or removing a draw changes everything drawn after it.
 * ColourInPage works from pixels alone: it finds the areas between dark lines, gives each a
 * colour, varies it with streaks and blurs the result slightly. Both return a new RGBA buffer and
 * leave their input untouched.
 */
#include "engine/ar/ColouringPage.h"

#include "engine/ar/vision/RgbaView.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>
#include <random>

namespace pagelift {

namespace {

// Draws from mt19937's raw output only: the standard distributions may give
// other numbers on another library, and pages must not change.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}

    // Divides a 32-bit output by 2 to the power 32, so the result may be 0 but stays below 1.
    double Unit() { return double(engine_()) / 4294967296.0; }
    double Between(double low, double high) { return low + (high - low) * Unit(); }
    // Gives 0 to n - 1; n must be above 0.
    int Below(int n) { return int(engine_() % std::uint32_t(n)); }

private:
    std::mt19937 engine_;
};

// Equal channels make the ink the same in RGB and BGR order, and 20 lies well below the 160 that
// ColourInPage takes as the limit for open paper.
const cv::Scalar kInk(20, 20, 20);

// With a spike above 0 the corners alternate between the full radius and radius * spike, which
// makes a star: 5 corners, radius 100 and spike 0.5 give 10 points, 36 degrees apart, at 100 and
// 50 in turn. A spike of 0 gives a plain polygon. The turn is in radians.
std::vector<cv::Point> Polygon(cv::Point2d centre, double radius, int corners, double turn, double spike)
{
    std::vector<cv::Point> points;
    const int steps = spike > 0 ? corners * 2 : corners;
    for (int i = 0; i < steps; ++i) {
        const double r = (spike > 0 && i % 2) ? radius * spike : radius;
        const double a = turn + 2 * std::numbers::pi * i / steps;
        points.emplace_back(int(centre.x + r * std::cos(a)), int(centre.y + r * std::sin(a)));
    }
    return points;
}

void DrawShape(cv::Mat& page, Dice& dice, cv::Point2d centre, double radius, int thickness)
{
    // The number of draws differs from shape to shape, so a change to one case also moves the
    // shapes that follow it.
    switch (dice.Below(5)) {
    case 0:
        cv::circle(page, centre, int(radius), kInk, thickness, cv::LINE_AA);
        cv::circle(page, centre, int(radius * dice.Between(0.3, 0.6)), kInk, thickness, cv::LINE_AA);
        break;
    case 1:
        cv::ellipse(page, centre, cv::Size(int(radius), int(radius * dice.Between(0.4, 0.8))), dice.Between(0, 180), 0,
                    360, kInk, thickness, cv::LINE_AA);
        break;
    case 2:
        cv::polylines(page, Polygon(centre, radius, 5, dice.Between(0, 6), dice.Between(0.4, 0.6)), true, kInk,
                      thickness, cv::LINE_AA);
        break;
    case 3:
        cv::polylines(page, Polygon(centre, radius, 3 + dice.Below(4), dice.Between(0, 6), 0), true, kInk, thickness,
                      cv::LINE_AA);
        break;
    default: {
        // A flower: petals around a heart.
        const int petals = 5 + dice.Below(4);
        for (int i = 0; i < petals; ++i) {
            const double a = 2 * std::numbers::pi * i / petals;
            const cv::Point2d at = centre + cv::Point2d(std::cos(a), std::sin(a)) * radius * 0.6;
            // Each petal is centred 0.6 of the radius out and reaches 0.4 further, so its tip just
            // touches the radius. Its long axis points outwards, with the angle converted to the
            // degrees that OpenCV expects.
            cv::ellipse(page, at, cv::Size(int(radius * 0.4), int(radius * 0.2)), a * 180 / std::numbers::pi, 0, 360,
                        kInk, thickness, cv::LINE_AA);
        }
        cv::circle(page, centre, int(radius * 0.25), kInk, thickness, cv::LINE_AA);
    }
    }
}

// A four-legged animal: body, head with ears and an eye, legs, a tail.
void DrawAnimal(cv::Mat& page, Dice& dice, cv::Point2d at, double size, int t)
{
    // Every part is a fraction of size, offset from the body's centre. Image y grows downwards, so
    // a negative offset moves a part up.
    const cv::Size body(int(size * 0.5), int(size * 0.28));
    cv::ellipse(page, at, body, dice.Between(-10, 10), 0, 360, kInk, t, cv::LINE_AA);
    const cv::Point2d head = at + cv::Point2d(size * 0.55, -size * 0.3);
    cv::circle(page, head, int(size * 0.2), kInk, t, cv::LINE_AA);
    // The two values of side mirror the ear about the head's centre line.
    for (int side = -1; side <= 1; side += 2) {
        std::vector<cv::Point> ear = {head + cv::Point2d(side * size * 0.05, -size * 0.15),
                                      head + cv::Point2d(side * size * 0.15, -size * 0.38),
                                      head + cv::Point2d(side * size * 0.18, -size * 0.1)};
        cv::polylines(page, ear, true, kInk, t, cv::LINE_AA);
    }
    cv::circle(page, head + cv::Point2d(size * 0.07, -size * 0.03), std::max(2, int(size * 0.03)), kInk, -1, cv::LINE_AA);
    cv::ellipse(page, head + cv::Point2d(size * 0.12, size * 0.08), cv::Size(int(size * 0.06), int(size * 0.03)), 0, 0,
                180, kInk, t, cv::LINE_AA);
    for (int leg = 0; leg < 4; ++leg) {
        const double x = at.x + size * (-0.35 + 0.22 * leg);
        const cv::Point top(int(x), int(at.y + size * 0.18));
        // The wobble moves only the foot's side of the rectangle, so a leg varies in width, from
        // about 0.05 to 0.15 of size, and stays upright.
        const cv::Point foot(int(x + dice.Between(-0.05, 0.05) * size), int(at.y + size * 0.55));
        cv::rectangle(page, cv::Rect(top - cv::Point(int(size * 0.05), 0), foot + cv::Point(int(size * 0.05), 0)), kInk,
                      t, cv::LINE_AA);
    }
    std::vector<cv::Point> tail;
    // Nine points lead left and upwards from the body; the squared term bends the tail up more
    // steeply towards its tip, and the sine adds a slight ripple.
    for (int i = 0; i <= 8; ++i) {
        const double s = i / 8.0;
        tail.emplace_back(int(at.x - size * (0.5 + 0.3 * s)), int(at.y - size * (0.1 + 0.4 * s * s) +
                                                                    size * 0.05 * std::sin(s * 6)));
    }
    cv::polylines(page, tail, false, kInk, t, cv::LINE_AA);
}

void DrawGround(cv::Mat& page, Dice& dice, int t)
{
    std::vector<cv::Point> hills;
    const double base = page.rows * dice.Between(0.72, 0.86);
    const double amplitude = page.rows * dice.Between(0.02, 0.06);
    // The whole width spans 6 to 14 radians, about one to two waves, whatever the page's size.
    const double wave = dice.Between(6, 14) / page.cols, phase = dice.Between(0, 6.3);
    for (int x = 0; x <= page.cols; x += page.cols / 24)
        hills.emplace_back(x, int(base + amplitude * std::sin(x * wave + phase)));
    cv::polylines(page, hills, false, kInk, t, cv::LINE_AA);
}

} // namespace

RgbaBuffer DrawLineArtPage(std::uint32_t seed, int width, int height)
{
    Dice dice(seed);
    cv::Mat page(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
    // Lines grow with the page, so a 1600 pixel width gets lines of 10, and never fall below 2.
    const int t = std::max(2, width / 160);
    const int margin = int(width * dice.Between(0.02, 0.05));
    cv::rectangle(page, cv::Rect(margin, margin, width - 2 * margin, height - 2 * margin), kInk, t, cv::LINE_AA);
    DrawGround(page, dice, t);
    const double unit = std::min(width, height);
    DrawAnimal(page, dice, cv::Point2d(width * dice.Between(0.3, 0.6), height * dice.Between(0.45, 0.6)),
               unit * dice.Between(0.4, 0.6), t);
    const int shapes = 7 + dice.Below(4);
    for (int i = 0; i < shapes; ++i) {
        const cv::Point2d centre(dice.Between(0.12, 0.88) * width, dice.Between(0.12, 0.88) * height);
        DrawShape(page, dice, centre, unit * dice.Between(0.05, 0.12), t);
    }
    RgbaBuffer out(width, height);
    // This matrix is a view on the buffer's own memory. Its size and type must match what cvtColor
    // produces, or OpenCV would allocate another matrix and the buffer would stay unfilled.
    cv::Mat rgba(height, width, CV_8UC4, out.pixels.data());
    cv::cvtColor(page, rgba, cv::COLOR_RGB2RGBA);
    return out;
}

RgbaBuffer ColourInPage(const RgbaBuffer& page, std::uint32_t seed, Margin margin)
{
    Dice dice(seed);
    const cv::Mat source = vision::RgbaView(page);
    cv::Mat rgb, gray, open;
    cv::cvtColor(source, rgb, cv::COLOR_RGBA2RGB);
    cv::cvtColor(source, gray, cv::COLOR_RGBA2GRAY);
    // Pixels brighter than 160 count as open paper; everything else, including the darker part of
    // a smoothed line edge, becomes 0 and so gets label 0 below.
    cv::threshold(gray, open, 160, 255, cv::THRESH_BINARY);
    cv::Mat labels;
    // Joining pixels by their sides only keeps a colour from slipping diagonally through a thin
    // line. The count includes label 0, so labels index the arrays below directly.
    const int regions = cv::connectedComponents(open, labels, 4, CV_32S);
    std::vector<cv::Vec3b> colours(regions);
    // The margin setting plays no part here, so both settings take the same draws. Label 0 gets a
    // colour as well, which is never painted.
    for (auto& c : colours) {
        const bool leftWhite = dice.Unit() < 0.15;
        c = leftWhite ? cv::Vec3b(250, 250, 250)
                      : cv::Vec3b(uchar(dice.Between(30, 250)), uchar(dice.Between(30, 250)), uchar(dice.Between(30, 250)));
    }
    // The margin: every region that reaches the page's edge.
    std::vector<bool> edge(std::size_t(regions), false);
    // Label 0 may be marked too where a line touches the edge; that changes nothing, as lines are
    // skipped when painting.
    for (int x = 0; x < page.width; ++x)
        edge[std::size_t(labels.at<int>(0, x))] = edge[std::size_t(labels.at<int>(page.height - 1, x))] = true;
    for (int y = 0; y < page.height; ++y)
        edge[std::size_t(labels.at<int>(y, 0))] = edge[std::size_t(labels.at<int>(y, page.width - 1))] = true;
    // Crayon: pressure varies in long strokes, so the colour does too.
    cv::Mat streaks(page.height, page.width, CV_32F);
    // The streaks have their own generator and take nothing from dice.
    cv::RNG rng(seed);
    rng.fill(streaks, cv::RNG::NORMAL, 0, 1);
    // Blurring by 6 across and 1 down turns the noise into horizontal streaks. It also shrinks the
    // spread from 1 to about 0.12, so the pressure below varies by only about 0.04 around 0.8.
    cv::GaussianBlur(streaks, streaks, cv::Size(0, 0), 6, 1);
    cv::Mat out = rgb.clone();
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const int label = labels.at<int>(y, x);
            if (label == 0 || (margin == Margin::LeftWhite && edge[std::size_t(label)]))
                continue;
            const float pressure = 0.8f + 0.35f * streaks.at<float>(y, x);
            const cv::Vec3b c = colours[label];
            cv::Vec3b& p = out.at<cv::Vec3b>(y, x);
            // Pressure scales the distance from white: a channel of 55 at pressure 0.8 becomes 255
            // - 200 * 0.8 = 95. Saturation catches a pressure high enough to push the value below
            // 0.
            for (int k = 0; k < 3; ++k)
                p[k] = cv::saturate_cast<uchar>(255 - (255 - c[k]) * pressure);
        }
    }
    // A little colour over the lines, as a crayon leaves.
    cv::Mat blurred;
    cv::GaussianBlur(out, blurred, cv::Size(3, 3), 0.7);
    RgbaBuffer coloured(page.width, page.height);
    cv::Mat rgba(page.height, page.width, CV_8UC4, coloured.pixels.data());
    cv::cvtColor(blurred, rgba, cv::COLOR_RGB2RGBA);
    return coloured;
}

} // namespace pagelift
