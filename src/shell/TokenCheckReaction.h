#pragma once

#include <functional>

namespace pagelift {

// What the app does with the result of a token check: the code and whether
// the server sent the device's record.
class TokenCheckReaction {
public:
    enum class State { Valid, Disabled, Invalid };

    // Code 1 is valid; code 0 with a device record is a disabled device;
    // anything else is an invalid device.
    static State Classify(int code, bool hasDeviceRecord);

    // At the Login scene's start: a valid or disabled device enters the app
    // (the disabled one then sees its warning); an invalid one gets the
    // unauthorised-device dialog.
    static void AtLoginStart(State state, const std::function<void()>& enterApp);

    // Before a guarded action (theme change, preview, sending a texture):
    // true when the action may go on, otherwise the matching dialog opens.
    static bool BeforeAction(State state);
};

} // namespace pagelift
