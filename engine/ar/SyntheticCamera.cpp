#include "engine/ar/SyntheticCamera.h"

#include "engine/ar/vision/RgbaView.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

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
    for (int y = 0; y < height; ++y)
        image.row(y).setTo(cv::Scalar(90 + 60.0 * y / height, 110, 130 - 40.0 * y / height));
    for (int i = 0; i < 40; ++i) {
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        const cv::Point a(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Point b(rng.uniform(0, width), rng.uniform(0, height));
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
    while (chain.back().cols > 64) {
        cv::Mat next;
        cv::pyrDown(chain.back(), next);
        chain.push_back(next);
    }
    return chain;
}

} // namespace

struct SyntheticCamera::Impl {
    cv::Size size;
    cv::Mat background;
    std::vector<SyntheticPage> pages;
    std::vector<std::vector<cv::Mat>> mips;
    std::vector<std::optional<PageOutline>> truth;
    SyntheticLook look;
    cv::RNG noise;
    int frame = 0;
    int frameCount = -1;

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
        const cv::Matx33d r = tilt * roll;
        // The page is one unit wide; at distance z it spans f / z pixels.
        const double z = f / (pose.widthFraction * size.width);
        const cv::Vec3d t((pose.centreX - 0.5) * size.width * z / f, (pose.centreY - 0.5) * size.height * z / f, z);
        const double s = 1.0 / page.width;
        const cv::Matx33d toPlane(s, 0, -0.5, 0, s, -0.5 * page.height * s, 0, 0, 1);
        const cv::Matx33d rt(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
        const cv::Matx33d k(f, 0, size.width / 2.0, 0, f, size.height / 2.0, 0, 0, 1);
        return k * rt * toPlane;
    }

    void DrawPage(cv::Mat& image, std::size_t index, const SyntheticPose& pose)
    {
        const auto& chain = mips[index];
        const cv::Size full = chain[0].size();
        const cv::Matx33d h = Homography(pose, full);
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
        truth[index] = outline;
        // Pick the mip level whose width is nearest above the widest edge.
        std::size_t level = 0;
        while (level + 1 < chain.size() && chain[level + 1].cols >= widest * 1.2)
            ++level;
        const double scale = double(full.width) / chain[level].cols;
        const cv::Matx33d fromLevel = h * cv::Matx33d(scale, 0, 0, 0, scale, 0, 0, 0, 1);
        cv::warpPerspective(chain[level], image, fromLevel, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }

    void ApplyLook(cv::Mat& image)
    {
        if (look.blurSigma > 0.05f)
            cv::GaussianBlur(image, image, cv::Size(0, 0), look.blurSigma);
        cv::Mat light(size, CV_32F);
        for (int x = 0; x < size.width; ++x)
            light.col(x).setTo(look.gain * (1 - look.gradient * float(x) / size.width));
        cv::Mat lit;
        image.convertTo(lit, CV_32FC3);
        cv::Mat light3;
        cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
        lit = lit.mul(light3);
        if (look.noiseSigma > 0) {
            cv::Mat n(size, CV_32FC3);
            noise.fill(n, cv::RNG::NORMAL, 0, look.noiseSigma);
            lit += n;
        }
        lit.convertTo(image, CV_8UC3);
    }
};

SyntheticCamera::SyntheticCamera(int width, int height, std::vector<SyntheticPage> pages, std::uint32_t seed)
    : impl_(std::make_unique<Impl>())
{
    impl_->size = cv::Size(width, height);
    impl_->background = Background(width, height, seed);
    impl_->pages = std::move(pages);
    for (const auto& page : impl_->pages)
        impl_->mips.push_back(MipChain(page.image));
    impl_->truth.resize(impl_->pages.size());
    impl_->noise = cv::RNG(seed * 7919u + 1);
}

SyntheticCamera::~SyntheticCamera() = default;

bool SyntheticCamera::Read(RgbaBuffer& frame)
{
    auto& s = *impl_;
    if (s.frameCount >= 0 && s.frame >= s.frameCount)
        return false;
    cv::Mat image = s.background.clone();
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        s.truth[i].reset();
        if (const auto pose = s.pages[i].pose(s.frame))
            s.DrawPage(image, i, *pose);
    }
    s.ApplyLook(image);
    frame.width = s.size.width;
    frame.height = s.size.height;
    frame.pixels.resize(std::size_t(frame.width) * frame.height * 4);
    cv::Mat rgba(frame.height, frame.width, CV_8UC4, frame.pixels.data());
    cv::cvtColor(image, rgba, cv::COLOR_RGB2RGBA);
    ++s.frame;
    return true;
}

void SyntheticCamera::SetLook(const SyntheticLook& look)
{
    impl_->look = look;
}

void SyntheticCamera::SetFrameCount(int count)
{
    impl_->frameCount = count;
}

int SyntheticCamera::FrameIndex() const
{
    return impl_->frame;
}

const std::vector<std::optional<PageOutline>>& SyntheticCamera::GroundTruth() const
{
    return impl_->truth;
}

double SyntheticCamera::FocalLength() const
{
    return impl_->Focal();
}

} // namespace pagelift
