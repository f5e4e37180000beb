#pragma once

namespace pagelift {

class Preload;

// Lays out the objects that the first scene creates and that survive every
// scene change: the start-up controller, the scene loader's canvas (loading
// panel, dialogs, network icon, event system), the network watcher and the
// operator's diagnostics (log console, layout editor on the loading panel).
class PersistentLayout {
public:
    static void Build();
    // The scene loader's canvas alone, and the network watcher (tests build
    // them without the start-up controller and its server request).
    static void BuildLoader();
    static void BuildNetworkWatch();
    static void BuildDiagnostics();
    // The background music player, under the start-up controller.
    static void BuildBackgroundMusic(Preload& preload);
};

} // namespace pagelift
