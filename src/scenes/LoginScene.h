#pragma once

namespace pagelift {

// Lays out the Login scene on the 1920x1080 reference: the app's title, a
// card with the login code field and the login button, and an exit control
// in the top corner, all wired to the scene's LoginController.
class LoginScene {
public:
    static void Build();
};

} // namespace pagelift
