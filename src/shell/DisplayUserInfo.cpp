/*
 * Joins the account id, the pack and device ids and the menu's content version into one line of
 * text. The text component is looked up in Awake, and Refresh does nothing without it.
 */
#include "src/shell/DisplayUserInfo.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "src/shell/GlobalData.h"
#include "src/shell/MenuController.h"

namespace pagelift {

void DisplayUserInfo::Awake()
{
    tmpInfo = GetGameObject().GetComponent<Text>();
}

void DisplayUserInfo::Refresh()
{
    if (!tmpInfo)
        return;
    GlobalData& data = GlobalData::Instance();
    const std::shared_ptr<User>& user = data.UserInfo();
    const std::string version = MenuController::Instance() ? MenuController::Instance()->versionBundle : std::string();
    // With no account the id is 0, and with no menu the version is empty, as in "0-[P1-D2]-v".
    tmpInfo->SetText(std::to_string(user ? user->id : 0) + "-[" + data.DevicePackId() + "-" + data.DeviceId() + "]-v" + version);
}

} // namespace pagelift
