#pragma once

namespace pagelift {

// What the app keeps for the length of a process outside every scene: the
// shared tables of the asset archive, the content version read, the game
// configuration, the message bus, the open dialogs, the translations, the
// REST and HTTP clients, the login and account data, the configuration, the
// settings store, input and the audio device. A process starts without any
// of it, and Forget goes back to that, so that what runs next (a test, the
// app started again on the same data folder) opens its own data folder's
// settings and reads everything afresh. What the process is told from
// outside (data folder, servers, camera, reachability) stays the caller's.
class ProcessState {
public:
    static void Forget();
};

} // namespace pagelift
