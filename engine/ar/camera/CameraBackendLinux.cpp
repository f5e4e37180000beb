/*
 * Selects V4L2 as the OpenCV backend for cameras on desktop Linux.
 */
#include "engine/ar/camera/CameraBackend.h"

#include <opencv2/videoio.hpp>

namespace pagelift {

int CameraCaptureApi()
{
    return cv::CAP_V4L2;
}

} // namespace pagelift
