#pragma once

namespace pagelift {

// The end of the device's login on this device, once the server has ended it
// (the device's own logout, or the room's logout command): the device leaves
// its room, the login is reset, every dialog closes, the app returns to
// "Login" unless it is there, and the background music stops.
struct DeviceLogout {
    static void Finish();
};

} // namespace pagelift
