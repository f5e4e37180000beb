/*
 * Takes the app from a running login back to the Login scene, skipping the steps whose target is
 * absent: the socket, the Preload object or its music.
 */
#include "src/server/DeviceLogout.h"

#include "src/server/SocketController.h"
#include "src/shell/GlobalData.h"
#include "src/shell/Preload.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "src/ui/BackgroundMusic.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void DeviceLogout::Finish()
{
    // Leaving reads the room from the login, so it goes before the reset.
    if (SocketController* socket = SocketController::Instance())
        socket->LeaveRoom();
    GlobalData::Instance().ResetGlobalData();
    ModalManager::RemoveAll<Modal>(true);
    const std::string_view login = SceneNameEnum::Name(SceneName::Login);
    // A second load would rebuild the Login scene while it is already showing.
    if (!SceneRouter::IsActive(login))
        SceneRouter::Load(login);
    if (Preload::Instance && Preload::Instance->bgMusic)
        Preload::Instance->bgMusic->StopBackgroundMusic();
}

} // namespace pagelift
