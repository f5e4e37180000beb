#include "engine/ar/camera/CameraBackend.h"

#include <opencv2/videoio.hpp>

namespace pagelift {

// OpenCV's Android backend opens the phone's cameras through the NDK camera.
int CameraCaptureApi()
{
    return cv::CAP_ANDROID;
}

} // namespace pagelift
