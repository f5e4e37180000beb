#pragma once

namespace pagelift {

// The video-capture backend that opens the platform's cameras by index: V4L2
// on desktop Linux, the NDK camera on Android. One file per platform is
// compiled (camera/CameraBackend<Platform>.cpp), so a camera source never
// knows which.
int CameraCaptureApi();

} // namespace pagelift
