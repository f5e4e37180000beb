/*
 * Turns system lifecycle changes into calls on the audio device, the renderer and the log. The
 * constructor registers a listener under this object's address and the destructor removes it by
 * that same key, so the captured pointer is not called after destruction. The renderer is held by
 * reference and must outlive the handler.
 */
#include "src/shell/AppLifecycleHandler.h"

#include "engine/audio/AudioDevice.h"
#include "engine/gfx/Renderer.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

AppLifecycleHandler::AppLifecycleHandler(Renderer& renderer) : renderer_(renderer)
{
    Application::Lifecycle().Add(this, [this](AppLifecycle change) { On(change); });
}

AppLifecycleHandler::~AppLifecycleHandler()
{
    Application::Lifecycle().Remove(this);
}

void AppLifecycleHandler::On(AppLifecycle change)
{
    switch (change) {
    case AppLifecycle::WillEnterBackground:
        AudioDevice::Current().SetPaused(true);
        break;
    case AppLifecycle::DidEnterForeground:
        AudioDevice::Current().SetPaused(false);
        break;
    case AppLifecycle::GraphicsReset:
        DebugUtils::PrintLog("AppLifecycleHandler", "On", "graphics context made again: reloading textures and meshes");
        renderer_.ContextLost();
        break;
    case AppLifecycle::LowMemory:
        DebugUtils::PrintLog("AppLifecycleHandler", "On", "the system is low on memory", DebugUtils::LogType::Warning);
        break;
    // Changes not listed above need no answer here.
    default:
        break;
    }
}

} // namespace pagelift
