#pragma once

namespace pagelift {

// Lays out the objects that the first scene creates and that survive every
// scene change: the start-up controller, the scene loader's canvas (loading
// panel, dialogs, network icon, event system) and the network watcher.
class PersistentLayout {
public:
    static void Build();
};

} // namespace pagelift
