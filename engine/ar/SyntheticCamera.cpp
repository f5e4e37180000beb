/*
 * Renders camera frames of known page images in known poses, so that tracking and colour results
 * can be compared with the truth. Read copies a fixed background, projects the pages and their
 * hands onto it through a pinhole model, and records the exact outlines. The look then adds blur,
 * room light, gain and noise, in that order. Frame index, noise generator and exposure carry over
 * from frame to frame, so a frame depends on those read before it.
 */
#include "engine/ar/SyntheticCamera.h"

#include "engine/ar/ColourDifference.h"
#include "engine/ar/vision/MotionBlur.h"
#include "engine/ar/vision/RgbaView.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pagelift {

namespace {

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Shapes, lines and colour patches that a tracker must not take for a page.
cv::Mat Background(int width, int height, std::uint32_t seed)
{
    cv::RNG rng(seed);
    cv::Mat image(height, width, CV_8UC3);
    // Channels are in RGB order here: rows run from (90, 110, 130) at the top to nearly (150, 110,
    // 90) at the bottom.
    for (int y = 0; y < height; ++y)
        image.row(y).setTo(cv::Scalar(90 + 60.0 * y / height, 110, 130 - 40.0 * y / height));
    for (int i = 0; i < 40; ++i) {
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        const cv::Point a(rng.uniform(0, width), rng.uniform(0, height));
        // Drawn for each shape although only lines use it; leaving it out elsewhere would shift
        // the random sequence and change the background a seed gives.
        const cv::Point b(rng.uniform(0, width), rng.uniform(0, height));
        // Ten shapes of each kind: filled rectangles, circle outlines, lines and filled ellipses.
        switch (i % 4) {
        case 0: cv::rectangle(image, a, a + cv::Point(rng.uniform(10, 80), rng.uniform(10, 80)), colour, -1); break;
        case 1: cv::circle(image, a, rng.uniform(5, 40), colour, rng.uniform(1, 4), cv::LINE_AA); break;
        case 2: cv::line(image, a, b, colour, rng.uniform(1, 3), cv::LINE_AA); break;
        default: cv::ellipse(image, a, cv::Size(rng.uniform(5, 50), rng.uniform(5, 30)), rng.uniform(0, 180), 0, 360,
                             colour, -1, cv::LINE_AA);
        }
    }
    cv::GaussianBlur(image, image, cv::Size(3, 3), 0.8);
    return image;
}

// A page image as a mip chain, so a page seen small is not aliased.
std::vector<cv::Mat> MipChain(const RgbaBuffer& page)
{
    const cv::Mat rgba = vision::RgbaView(page);
    std::vector<cv::Mat> chain(1);
    cv::cvtColor(rgba, chain[0], cv::COLOR_RGBA2RGB);
    // Halves until the width is 64 or less: 1024 gives levels of 1024, 512, 256, 128 and 64. Level
    // 0 is the full-size page, which DrawPage relies on for its geometry.
    while (chain.back().cols > 64) {
        cv::Mat next;
        cv::pyrDown(chain.back(), next);
        chain.push_back(next);
    }
    return chain;
}

// Chromaticity of the black-body locus (cubic fits of Kim et al., 1667 K to
// 25000 K).
cv::Vec2d PlanckianXy(double kelvin)
{
    // The fits do not hold outside their range, so 1000 K is treated as 1667 K.
    const double t = std::clamp(kelvin, 1667.0, 25000.0);
    const double t2 = t * t, t3 = t2 * t;
    const double x = t <= 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    const double x2 = x * x, x3 = x2 * x;
    const double y = t <= 2222   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                     : t <= 4000 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                                 : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    return {x, y};
}

cv::Vec3d LinearRgbOfChromaticity(cv::Vec2d xy)
{
    // Chromaticity has no brightness, so Y is set to 1, which makes X = x / y and Z = (1 - x - y)
    // / y. The matrix then takes XYZ to linear sRGB.
    const cv::Vec3d xyz(xy[0] / xy[1], 1, (1 - xy[0] - xy[1]) / xy[1]);
    const cv::Matx33d toRgb(3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108, 0.0415560, 0.0556434,
                            -0.2040259, 1.0572252);
    return toRgb * xyz;
}

// 8-bit sRGB to linear light and back, through tables.
cv::Mat DecodeImage(const cv::Mat& image)
{
    cv::Mat table(1, 256, CV_32F);
    for (int v = 0; v < 256; ++v)
        table.at<float>(v) = float(SrgbToLinear(v / 255.0));
    cv::Mat linear;
    cv::LUT(image, table, linear);
    return linear;
}

cv::Mat EncodeImage(const cv::Mat& linear)
{
    constexpr int kSteps = 4096;
    cv::Mat index;
    // The clamp keeps indices within 0 to 4096, and the table has 4097 entries to cover both ends;
    // 0.5 becomes index 2048. Brighter values would read past the table.
    cv::min(cv::max(linear, 0.0), 1.0, index);
    index.convertTo(index, CV_16U, kSteps);
    std::vector<float> table(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i)
        table[std::size_t(i)] = float(LinearToSrgb(double(i) / kSteps) * 255);
    // Stays in floating point on the 0 to 255 scale, so gain and noise can still be applied before
    // rounding.
    cv::Mat encoded(linear.size(), CV_32FC3);
    const auto* in = index.ptr<std::uint16_t>();
    auto* out = encoded.ptr<float>();
    for (std::size_t i = 0, n = linear.total() * 3; i < n; ++i)
        out[i] = table[in[i]];
    return encoded;
}

// The exposure that brings the frame's mean to `target` (an 8-bit grey
// level), held back so that the brightest hundredth of the frame does not
// clip: phone cameras keep a white page from burning out.
double WantedExposure(const cv::Mat& linear, float target)
{
    const cv::Scalar mean = cv::mean(linear);
    // The floor keeps a black frame from dividing by zero.
    const double luminance = std::max(1e-4, 0.2126 * mean[0] + 0.7152 * mean[1] + 0.0722 * mean[2]);
    std::vector<float> brightest;
    // Looks at one pixel in sixteen, and at its strongest channel, since a single channel can clip
    // before the luminance does.
    for (int y = 0; y < linear.rows; y += 4) {
        const auto* row = linear.ptr<cv::Vec3f>(y);
        for (int x = 0; x < linear.cols; x += 4)
            brightest.push_back(std::max({row[x][0], row[x][1], row[x][2]}));
    }
    // In a 640 by 480 frame there are 19200 samples, and index 19008 leaves 192 at or above it. A
    // value of 0.5 there caps the exposure at 0.95 / 0.5 = 1.9.
    const auto at = brightest.begin() + std::ptrdiff_t(brightest.size() * 99 / 100);
    std::nth_element(brightest.begin(), at, brightest.end());
    const double highlight = 0.95 / std::max(1e-4f, *at);
    return std::min(SrgbToLinear(target / 255.0) / luminance, highlight);
}

// Skin, a shade apart for each part, and the darker rim where a part's edge
// turns away from the light (and the creases where fingers meet the palm).
void DrawHand(cv::Mat& image, const std::vector<std::vector<Point2>>& parts, const cv::Matx33d& toFrame)
{
    const cv::Scalar skin[] = {{212, 158, 126}, {226, 174, 142}, {220, 166, 134}, {230, 180, 148}};
    const cv::Scalar rim(150, 100, 78);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::vector<cv::Point> polygon;
        for (const Point2& p : parts[i]) {
            const cv::Vec3d q = toFrame * cv::Vec3d(p.x, p.y, 1);
            // A part reaching behind the camera is left out.
            if (!(q[2] > 1e-6))
                break;
            // Eighths of a pixel, matching the shift of 3 in the drawing calls: 10.3 becomes 82,
            // drawn at 10.25.
            polygon.emplace_back(int(std::lround(q[0] / q[2] * 8)), int(std::lround(q[1] / q[2] * 8)));
        }
        // Fewer points than the part has means the loop above stopped early.
        if (polygon.size() != parts[i].size())
            continue;
        const std::vector<std::vector<cv::Point>> shape{polygon};
        // Parts from the fourth on share the last shade. Fill and rim are drawn part by part, so a
        // later part covers the rims of earlier ones.
        cv::fillPoly(image, shape, skin[std::min<std::size_t>(i, 3)], cv::LINE_AA, 3);
        cv::polylines(image, shape, true, rim, 1, cv::LINE_AA, 3);
    }
}

// A neutral look skips the trip through linear light and its table rounding. Light direction is
// not tested, as it has no effect while the ratio is 1.
bool HasRoomLight(const SyntheticLook& look)
{
    return look.colourTemperature != 6500 || look.lightRatio != 1 || look.illuminance != 1 || look.exposureTarget > 0;
}

} // namespace

std::array<float, 3> ColourTemperatureGains(float kelvin)
{
    const cv::Vec3d lamp = LinearRgbOfChromaticity(PlanckianXy(kelvin));
    const cv::Vec3d daylight = LinearRgbOfChromaticity(PlanckianXy(6500));
    // Relative to 6500 K, which therefore gives gains of 1. Dividing by the weighted sum keeps the
    // luminance of a white surface at 1, so a lamp changes its colour and not its brightness.
    cv::Vec3d gains(lamp[0] / daylight[0], lamp[1] / daylight[1], lamp[2] / daylight[2]);
    gains /= 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
    return {float(gains[0]), float(gains[1]), float(gains[2])};
}

struct SyntheticCamera::Impl {
    cv::Size size;
    cv::Mat background;
    std::vector<SyntheticPage> pages;
    // Runs parallel to `pages`, as does `truth`; both are indexed by page.
    std::vector<std::vector<cv::Mat>> mips;
    std::vector<std::optional<PageOutline>> truth;
    SyntheticLook look;
    cv::RNG noise;
    int frame = 0;
    // Negative means the frames do not run out.
    int frameCount = -1;
    // The exposure of the last metered frame, from which the next one moves on.
    double exposure = 1;
    bool exposureSet = false;

    // In pixels: a frame 640 wide has a focal length of 576.
    double Focal() const { return size.width * 0.9; }

    // Page pixels (of the full-size image) -> frame pixels.
    cv::Matx33d Homography(const SyntheticPose& pose, cv::Size page) const
    {
        const double f = Focal();
        const double axis = Radians(pose.tiltAxisDegrees);
        const cv::Vec3d turnAxis(std::cos(axis), std::sin(axis), 0);
        cv::Matx33d tilt, roll;
        cv::Rodrigues(turnAxis * Radians(pose.tiltDegrees), tilt);
        cv::Rodrigues(cv::Vec3d(0, 0, Radians(pose.rollDegrees)), roll);
        // The page is first rolled in its own plane, then tilted about an axis lying in the image
        // plane; swapping the factors would turn the tilt axis with the roll.
        const cv::Matx33d r = tilt * roll;
        // The page is one unit wide; at distance z it spans f / z pixels.
        const double z = f / (pose.widthFraction * size.width);
        // Turns pixel offsets into page widths at that distance. With width 640 and a fraction of
        // 0.5, z = 576 / 320 = 1.8, and centreX 0.75 gives 160 * 1.8 / 576 = 0.5.
        const cv::Vec3d t((pose.centreX - 0.5) * size.width * z / f, (pose.centreY - 0.5) * size.height * z / f, z);
        const double s = 1.0 / page.width;
        // Puts the page's centre at the origin and uses one scale for both axes, which keeps its
        // proportions.
        const cv::Matx33d toPlane(s, 0, -0.5, 0, s, -0.5 * page.height * s, 0, 0, 1);
        // The page lies in the plane z = 0, so the rotation's third column drops out.
        const cv::Matx33d rt(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
        const cv::Matx33d k(f, 0, size.width / 2.0, 0, f, size.height / 2.0, 0, 0, 1);
        return k * rt * toPlane;
    }

    void DrawPage(cv::Mat& image, std::size_t index, const SyntheticPose& pose)
    {
        const auto& chain = mips[index];
        const cv::Size full = chain[0].size();
        const cv::Matx33d h = Homography(pose, full);
        const auto& hand = pages[index].hand;
        const std::optional<SyntheticHand> held = hand ? hand(frame) : std::nullopt;
        std::vector<cv::Point2f> corners = {{0, 0}, {float(full.width), 0}, {float(full.width), float(full.height)},
                                            {0, float(full.height)}};
        std::vector<cv::Point2f> projected;
        cv::perspectiveTransform(corners, projected, cv::Mat(h));
        PageOutline outline;
        double widest = 0;
        for (int k = 0; k < 4; ++k) {
            outline[k] = {projected[k].x, projected[k].y};
            widest = std::max(widest, double(cv::norm(projected[k] - projected[(k + 1) % 4])));
        }
        // Taken before hands, blur and noise, so the outline is exact even where the page is
        // covered or runs off the frame.
        truth[index] = outline;
        // Pick the mip level whose width is nearest above the widest edge.
        std::size_t level = 0;
        // The factor 1.2 leaves some detail in hand: a widest edge of 200 needs 240 columns, so a
        // page 1024 wide uses its 256 level.
        while (level + 1 < chain.size() && chain[level + 1].cols >= widest * 1.2)
            ++level;
        // Takes level pixels back to full-size ones, which the homography expects: 1024 / 256 = 4.
        const double scale = double(full.width) / chain[level].cols;
        const cv::Matx33d fromLevel = h * cv::Matx33d(scale, 0, 0, 0, scale, 0, 0, 0, 1);
        // The transparent border leaves pixels outside the page as they were, so background and
        // earlier pages stay visible.
        cv::warpPerspective(chain[level], image, fromLevel, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        if (held)
            DrawHand(image, HandPolygons(*held, full.width, full.height), h);
    }

    // The lamp's colour and falloff and the exposure, in linear light.
    cv::Mat RoomLight(const cv::Mat& image)
    {
        cv::Mat linear = DecodeImage(image);
        const std::array<float, 3> tint = ColourTemperatureGains(look.colourTemperature);
        const double angle = Radians(look.lightDirectionDegrees);
        // Points away from the light. At 0 degrees dx is -1, so `along` is 0 at the right edge and
        // 1 at the left; dividing by `reach` keeps that range for slanted directions.
        const double dx = -std::cos(angle), dy = -std::sin(angle);
        const double reach = std::abs(dx) + std::abs(dy);
        const float darkest = 1 / std::max(look.lightRatio, 1e-3f);
        for (int y = 0; y < size.height; ++y) {
            auto* row = linear.ptr<cv::Vec3f>(y);
            for (int x = 0; x < size.width; ++x) {
                // 0 on the brightest side, 1 on the opposite one.
                const double along = 0.5 + (dx * (double(x) / size.width - 0.5) + dy * (double(y) / size.height - 0.5)) / reach;
                // With a ratio of 2 and illuminance 1, light falls from 1 on the near side to 0.5
                // on the far side.
                const float light = look.illuminance * (1 - (1 - darkest) * float(along));
                for (int c = 0; c < 3; ++c)
                    row[x][c] *= light * tint[std::size_t(c)];
            }
        }
        if (look.exposureTarget > 0) {
            const double wanted = WantedExposure(linear, look.exposureTarget);
            // The first metered frame takes the wanted exposure at once; later ones go half the
            // way on a logarithmic scale. From 1 towards 4 it reaches 2, then about 2.83.
            exposure = exposureSet ? exposure * std::sqrt(wanted / exposure) : wanted;
            exposureSet = true;
            linear *= exposure;
        }
        return EncodeImage(linear);
    }

    void ApplyLook(cv::Mat& image)
    {
        // Blur comes before light and noise, so the noise stays sharp from pixel to pixel.
        if (look.blurSigma > 0.05f)
            cv::GaussianBlur(image, image, cv::Size(0, 0), look.blurSigma);
        if (look.motionBlurLength >= 1)
            cv::filter2D(image, image, -1, vision::MotionKernel(look.motionBlurLength, look.motionBlurDegrees));
        cv::Mat lit;
        if (HasRoomLight(look))
            lit = RoomLight(image);
        else
            image.convertTo(lit, CV_32FC3);
        cv::Mat light(size, CV_32F);
        // Works on encoded values, unlike RoomLight: gain 1 and gradient 0.4 fall from 1 at the
        // left to nearly 0.6 at the right.
        for (int x = 0; x < size.width; ++x)
            light.col(x).setTo(look.gain * (1 - look.gradient * float(x) / size.width));
        cv::Mat light3;
        cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
        lit = lit.mul(light3);
        if (look.noiseSigma > 0) {
            cv::Mat n(size, CV_32FC3);
            // Brightening a dark frame brings up its noise: exposure 4 doubles the sigma, while
            // exposures below 1 do not reduce it.
            noise.fill(n, cv::RNG::NORMAL, 0, look.noiseSigma * std::sqrt(std::max(1.0, exposure)));
            lit += n;
        }
        // Rounds and clips to 0 to 255; until here values may lie outside that range.
        lit.convertTo(image, CV_8UC3);
    }
};

SyntheticCamera::SyntheticCamera(int width, int height, std::vector<SyntheticPage> pages, std::uint32_t seed)
    : impl_(std::make_unique<Impl>())
{
    impl_->size = cv::Size(width, height);
    impl_->background = Background(width, height, seed);
    impl_->pages = std::move(pages);
    // Reads the member, as the parameter has been moved from. The chains are built once here, not
    // per frame.
    for (const auto& page : impl_->pages)
        impl_->mips.push_back(MipChain(page.image));
    impl_->truth.resize(impl_->pages.size());
    // A seed of its own keeps the noise from repeating the background's random sequence.
    impl_->noise = cv::RNG(seed * 7919u + 1);
}

SyntheticCamera::~SyntheticCamera() = default;

bool SyntheticCamera::Read(RgbaBuffer& frame)
{
    auto& s = *impl_;
    // At the end the caller's frame and the last ground truth are left untouched.
    if (s.frameCount >= 0 && s.frame >= s.frameCount)
        return false;
    // Pages are drawn on a copy, so the stored background stays bare for the next frame.
    cv::Mat image = s.background.clone();
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        s.truth[i].reset();
        // Without a pose the page is absent from this frame and its truth stays empty.
        if (const auto pose = s.pages[i].pose(s.frame))
            s.DrawPage(image, i, *pose);
    }
    s.ApplyLook(image);
    frame.width = s.size.width;
    frame.height = s.size.height;
    frame.pixels.resize(std::size_t(frame.width) * frame.height * 4);
    // Wraps the caller's pixels, so the conversion writes straight into them; the resize above
    // must come first.
    cv::Mat rgba(frame.height, frame.width, CV_8UC4, frame.pixels.data());
    cv::cvtColor(image, rgba, cv::COLOR_RGB2RGBA);
    // Advanced last, so poses and hands saw this frame's index; FrameIndex afterwards gives the
    // index of the next frame.
    ++s.frame;
    return true;
}

void SyntheticCamera::SetLook(const SyntheticLook& look)
{
    // Takes effect from the next Read; the exposure reached so far is kept.
    impl_->look = look;
}

void SyntheticCamera::SetFrameCount(int count)
{
    // Counted from construction: after 10 frames, a count of 10 ends the run at once.
    impl_->frameCount = count;
}

int SyntheticCamera::FrameIndex() const
{
    return impl_->frame;
}

const std::vector<std::optional<PageOutline>>& SyntheticCamera::GroundTruth() const
{
    // Belongs to the frame read last, in the order of the pages; entries are empty before the
    // first Read.
    return impl_->truth;
}

double SyntheticCamera::FocalLength() const
{
    return impl_->Focal();
}

double SyntheticCamera::Exposure() const
{
    // Stays at 1 until a look with an exposure target has been rendered.
    return impl_->exposure;
}

} // namespace pagelift
