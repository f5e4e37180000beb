#pragma once

#include "engine/core/Component.h"

namespace pagelift {

// Watches the internet each frame: once per outage it opens the no-network
// dialog, and the loader's network icon shows while the outage lasts. It
// lives for the whole process; a second copy removes itself.
class CheckingNetwork : public Component {
public:
    static constexpr const char* TAG = "CheckingNetwork";
    static constexpr const char* NoNetworkPhrase = "Server connection failed \nPlease checking internet and restart app.";
    static inline CheckingNetwork* Instance = nullptr;

    bool isNotifyNetwork = false;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void ShowNetworkIcon(bool shown);
};

} // namespace pagelift
