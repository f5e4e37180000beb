/*
 * Paints a theme's menu and scan backgrounds and its round buttons from one colour.
 * InterfacePicture picks Background or Button by name, and both take lighter and darker tones of
 * the colour from Shade.
 */
#include "tools/themegen/Pictures.h"

#include <opencv2/imgproc.hpp>

namespace pagelift::themegen {

namespace {

// Factors above 1 brighten and are capped: 200 at 1.35 would be 270 and becomes 255.
cv::Scalar Shade(Rgba8 c, double f, double a = 255)
{
    return cv::Scalar(std::min(255.0, c.r * f), std::min(255.0, c.g * f), std::min(255.0, c.b * f), a);
}

Bitmap Background(Rgba8 colour, bool scan)
{
    Bitmap out(1920, 1080);
    cv::Mat mat(out.Height(), out.Width(), CV_8UC4, out.Data());
    // The factor climbs from 0.55 on the top row to nearly 1.15 on the bottom one.
    for (int y = 0; y < mat.rows; ++y)
        mat.row(y).setTo(Shade(colour, 0.55 + 0.6 * y / mat.rows));
    for (int i = 0; i < 9; ++i)
        cv::circle(mat, {120 + i * 210, scan ? 980 : 140 + (i % 3) * 40}, 60 + (i % 4) * 15, Shade(colour, 1.35), -1, cv::LINE_AA);
    if (scan) {
        // A frame showing where to hold the page.
        cv::rectangle(mat, {360, 190}, {1560, 880}, cv::Scalar(255, 255, 255, 255), 6, cv::LINE_AA);
    }
    return out;
}

Bitmap Button(Rgba8 colour, bool send)
{
    Bitmap out(256, 256, Rgba8 {0, 0, 0, 0});
    cv::Mat mat(out.Height(), out.Width(), CV_8UC4, out.Data());
    cv::circle(mat, {128, 128}, 120, Shade(colour, 0.7), -1, cv::LINE_AA);
    cv::circle(mat, {128, 128}, 104, Shade(colour, 1.2), -1, cv::LINE_AA);
    std::vector<std::vector<cv::Point>> mark;
    if (send)
        mark = {{{70, 128}, {190, 70}, {160, 190}, {130, 150}}};
    else
        mark = {{{100, 75}, {190, 128}, {100, 181}}};
    cv::fillPoly(mat, mark, cv::Scalar(255, 255, 255, 255), cv::LINE_AA);
    return out;
}

} // namespace

Bitmap InterfacePicture(const std::string& name, Rgba8 themeColour)
{
    if (name == "playbutton" || name == "sendbutton")
        return Button(themeColour, name == "sendbutton");
    // Other names, unknown ones included, get the menu background.
    return Background(themeColour, name == "backgroundscan");
}

} // namespace pagelift::themegen
