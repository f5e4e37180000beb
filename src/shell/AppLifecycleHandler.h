#pragma once

#include "engine/core/Application.h"

namespace pagelift {

class Renderer;

// How the app answers the system on a phone: its sound holds while it is in
// the background and goes on when it returns, a graphics context made again
// gets the renderer's objects made again, and low memory is logged. The room
// channel needs nothing here: a connection the system cut is noticed by its
// heartbeat and made again by the client's own reconnection.
class AppLifecycleHandler {
public:
    explicit AppLifecycleHandler(Renderer& renderer);
    ~AppLifecycleHandler();
    AppLifecycleHandler(const AppLifecycleHandler&) = delete;
    AppLifecycleHandler& operator=(const AppLifecycleHandler&) = delete;

private:
    void On(AppLifecycle change);

    Renderer& renderer_;
};

} // namespace pagelift
