/*
 * Carries a press on the scan button through to a queued upload. Start makes the texture and
 * connects the button, and Update keeps the button's visibility in step with AppController's
 * scanable state. A press that passes its checks turns that state off and starts C_GetTexture,
 * which waits for the end of the frame and then for the encoder before it gives the bytes to the
 * uploader. When the file is stored, the uploader calls HandOver with the URL. Start must have run
 * before a capture, since the texture is null until then.
 */
#include "src/scan/PanelScan.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "src/scan/AppController.h"
#include "src/scan/CaptureCamera.h"
#include "src/scan/JpegEncoder.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/TokenCheckReaction.h"

namespace pagelift {

namespace {

// The socket is looked up when the upload is done, not when the panel is built; if there is none
// by then, the URL is dropped silently.
void HandOver(const std::string& url, const std::string& model)
{
    if (SocketController* socket = SocketController::Instance())
        socket->SetTexture(url, model);
}

} // namespace

PanelScan::PanelScan()
    : uploader(HandOver)
{
}

void PanelScan::Start()
{
    AppController* app = AppController::Instance();
    const CaptureCamera* camera = app ? app->RenderCamera.Get() : nullptr;
    // Without a camera the texture starts as 1 by 1; its size here is provisional, because the
    // capture brings its own.
    texture = std::make_shared<pagelift::Texture>(camera ? camera->Width() : 1, camera ? camera->Height() : 1);
    texture->name = "ScanTexture";
    if (LoadingScene::Instance && LoadingScene::Instance->themeImage) {
        const ThemeImage& pictures = *LoadingScene::Instance->themeImage;
        if (backgroundImg && pictures.Sprite_Scan)
            backgroundImg->sprite = pictures.Sprite_Scan;
        if (sendButton && pictures.Sprite_SendButton)
            sendButton->sprite = pictures.Sprite_SendButton;
    }
    if (btnScan)
        btnScan->onClick.Add(this, [this] { OnClickScan(); });
}

void PanelScan::Update()
{
    AppController* app = AppController::Instance();
    if (!btnScan || !app)
        return;
    GameObject& button = btnScan->GetGameObject();
    if (button.ActiveSelf() != app->IsScanable())
        button.SetActive(app->IsScanable());
}

void PanelScan::OnClickScan()
{
    AppController* app = AppController::Instance();
    // CurrentModel is empty while no page with a model is tracked, so such a press ends before the
    // token is checked.
    if (!app || app->CurrentModel.empty())
        return;
    // A refused check returns before the scanable state changes, so the button stays for another
    // try.
    const ApiController::TokenCheck check = ApiController::Instance().CheckToken(GlobalData::Instance().UserToken());
    if (!TokenCheckReaction::BeforeAction(TokenCheckReaction::Classify(check.code, check.device.has_value())))
        return;
    // Turned off before the routine starts, so the next Update hides the button while this capture
    // is under way.
    app->SetIsScanable(false);
    StartRoutine(C_GetTexture(app->CurrentModel));
}

// `model` is taken by value because the routine outlives the press: losing the page clears
// CurrentModel, perhaps while the encoder is still working.
Routine PanelScan::C_GetTexture(std::string model)
{
    // Waiting for the end of the frame lets its rendering finish before the pixels are read.
    // AppController is looked up afresh afterwards, as it may have gone during the wait.
    co_await EndOfFrame {};
    AppController* app = AppController::Instance();
    if (!app || !app->RenderCamera)
        co_return;
    // Takes the capture's size and pixels in one go.
    texture->SetPixels(app->RenderCamera->TargetTexture()->Pixels());
    auto encoder = std::make_shared<JpegEncoder>();
    encoder->Start(texture->Pixels(), JpegEncoder::DefaultQuality);
    auto done = [encoder] { return encoder->IsDone(); };
    co_await Until(done);
    std::vector<std::uint8_t> bytes = encoder->TakeBytes();
    // The encoder has logged why; the wait's time-out tells the visitor.
    if (bytes.empty())
        co_return;
    // The panel is passed as owner, so an upload loop started here runs as one of its routines.
    uploader.Enqueue(*this, { std::move(model), std::move(bytes) });
}

void PanelScan::OnClickExit()
{
    if (LoadingScene::Instance)
        LoadingScene::Instance->LoadScene(std::string(SceneNameEnum::Name(SceneName::Menu)));
}

void PanelScan::PressChange()
{
    if (LoadingScene::Instance)
        LoadingScene::Instance->LoadScene(std::string(SceneNameEnum::Name(SceneName::Model)));
}

} // namespace pagelift
