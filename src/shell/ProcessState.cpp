/*
 * Returns the app's process-wide state to its starting point by asking each owner in turn to drop
 * what it holds. Tables and values that are plain statics are emptied directly, the rest through
 * their own reset calls. A new process-wide store needs its line here, or its contents carry over
 * into the next run.
 */
#include "src/shell/ProcessState.h"

#include "engine/audio/AudioDevice.h"
#include "engine/io/SettingsStore.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Input.h"
#include "src/content/BundleManager.h"
#include "src/content/BundleVersionChecker.h"
#include "src/server/ApiController.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/GameConfig.h"
#include "src/shell/GlobalData.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"
#include "src/ui/Subject.h"

namespace pagelift {

void ProcessState::Forget()
{
    AudioDevice::Install(nullptr);
    BundleManager::ClearTables();
    BundleVersionChecker::versionBundle.clear();
    // Assigning an empty value also drops flags that came from the server.
    GameConfigStatic::config = {};
    Subject::Reset();
    ModalManager::Reset();
    LocalizationManager::Reset();
    ApiController::Reset();
    WebClient::ResetShared();
    GlobalData::Reset();
    ConfigScript::Reset();
    SettingsStore::ResetShared();
    Input::Reset();
}

} // namespace pagelift
