/*
 * Drives the scan scene from the tracker's start-up through model placement, hand-over waits and
 * drag rotation. Start leads to Initialize, whose routine fills GOModels, loads the theme's
 * dataset and then closes the loading panel. Update advances the wait before it turns the models.
 * The wait calls back into the controller to stop or restart the tracker, and textures received on
 * the socket are passed on to it. Subscriptions are keyed by the controller's address and removed
 * in the matching teardown method.
 */
#include "src/scan/AppController.h"

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "src/content/ArDatasetManager.h"
#include "src/plugin/StringExtensions.h"
#include "src/scan/ModifyTrackableEventHandler.h"
#include "src/server/SocketController.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <filesystem>

namespace pagelift {

namespace {

// The mouse, or the first finger.
bool IsPrimary(const PointerEvent& event) { return event.pointer <= 1; }

} // namespace

// Both callbacks capture this, which holds because the wait is a member and lives no longer than
// the controller. The first restarts the tracker after a delay, the second stops it at once.
AppController::AppController()
    : wait_({ [this] { StartTracker(); }, ButtonColor::Success, [this] { StopTrackerWhileWaiting(); } })
{
}

// Defined here because the header only forward-declares ArDatasetManager, and destroying the
// unique_ptr needs the complete type.
AppController::~AppController() = default;

void AppController::Awake()
{
    // The first live controller keeps the slot; a second one does not replace it.
    if (!instance)
        instance = this;
}

void AppController::OnDestroy()
{
    // The handler added in Start captures this, so it must go before the controller does.
    if (arCamera)
        arCamera->Started.Remove(this);
    // Only the controller that holds the slot clears it, so destroying a second one leaves the
    // first reachable.
    if (instance == this)
        instance = nullptr;
}

void AppController::OnEnable()
{
    if (SocketController* socket = SocketController::Instance())
        socket->OnReceiveTexture.Add(this, [this](float time) { Instance_OnReceiveTexture(time); });
}

void AppController::OnDisable()
{
    if (SocketController* socket = SocketController::Instance())
        socket->OnReceiveTexture.Remove(this);
}

// The scene sets the AR camera after the controller is made, so the
// tracker's start-up notice is joined here; a tracker that already started
// initialises the scene at once.
void AppController::Start()
{
    if (!arCamera)
        return;
    arCamera->Started.Add(this, [this] { Initialize(); });
    if (arCamera->HasStarted())
        Initialize();
}

std::string AppController::GetCurrentLanguage() const
{
    const std::string& language = LocalizationManager::Instance().CurrentLanguage();
    if (plugin::StringExtensions::EqualsIgnoringCase(language, "vietnamese"))
        return "vn";
    if (plugin::StringExtensions::EqualsIgnoringCase(language, "english"))
        return "us";
    return {};
}

void AppController::Initialize()
{
    // Start both subscribes to the notice and may call this directly, so it can run twice. The
    // flag stays set, which keeps the models and the dataset from being set up again.
    if (initializing_)
        return;
    initializing_ = true;
    StartRoutine(C_Initialize());
}

Routine AppController::C_Initialize()
{
    const std::shared_ptr<Theme>& theme = GlobalData::Instance().CurrentTheme();
    // Without a current theme the folder is "0"; a theme with id 7 reads its database from the
    // folder "7" under the asset path.
    const std::string themeFolder = std::to_string(theme ? theme->themeId : 0);
    const std::string path
        = (std::filesystem::path(ConfigScript::AssetPath()) / themeFolder / ConfigScript::DatabaseFileFormatXML).string();
    GOAudios = &BundleManager::ListAudios;
    // Models are placed before the camera is checked, so GOModels is filled even in a scene that
    // has no AR camera.
    PlaceModels();
    if (!arCamera)
        co_return;
    // The callback puts a tracking handler on a target object, which links a recognised page to
    // what the scene shows.
    datasetManager_ = std::make_unique<ArDatasetManager>(
        arCamera->Tracker(), [](GameObject& target) { target.AddComponent<ModifyTrackableEventHandler>(); });
    const bool ready = datasetManager_->InitializeDataset(path, BundleManager::ListModels.Keys());
    if (!ready) {
        ShowDatasetFailure();
        // Ending here skips closing the loading panel; the dialog's button leads out of the scene
        // instead.
        co_return;
    }
    co_await NextFrame {};
    if (LoadingScene::Instance)
        LoadingScene::Instance->CloseLoadingScene();
}

void AppController::PlaceModels()
{
    GOModels.clear();
    GameObject* container = modelsContainer ? modelsContainer.Get() : GameObject::Find("ModelsContainer");
    for (const auto& [name, model] : BundleManager::ListModels) {
        DebugUtils::PrintLog(TAG, "C_Initialize", model ? "False" : "True");
        // A missing template has nothing to copy; its page shows no model.
        if (!model)
            continue;
        GOModels[name] = model->Instantiate(container);
    }
}

// Without its target database the scene cannot recognise a page: say so and
// offer the way back, rather than leaving the loading panel up for ever.
void AppController::ShowDatasetFailure()
{
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default),
        GenericModalContent("Error", LocalizationManager::Localize("The pages of this theme cannot be recognised.")),
        { ModalButton::Of(LocalizationManager::Localize("Back to menu"), ButtonColor::TextYes, [] {
            // Checked when the button is pressed, since the loading scene may have gone while the
            // dialog was open.
            if (LoadingScene::Instance)
                LoadingScene::Instance->LoadScene(std::string(SceneNameEnum::Name(SceneName::Menu)));
        }) });
}

void AppController::Update()
{
    wait_.Update(static_cast<float>(Engine::Current().DeltaTime()));
    TurnModels();
}

void AppController::StopTrackerWhileWaiting()
{
    // The wait may ask for this repeatedly; an inactive tracker is left alone.
    if (arCamera && arCamera->Tracker().IsActive())
        arCamera->Tracker().Stop();
}

void AppController::StartTracker()
{
    StartRoutine(C_StartTracker());
}

Routine AppController::C_StartTracker()
{
    co_await Seconds(TrackerRestartSeconds);
    // Checked after the delay, because the camera may have been destroyed or the tracker started
    // again in the meantime.
    if (arCamera && !arCamera->Tracker().IsActive())
        arCamera->Tracker().Start();
}

void AppController::Instance_OnReceiveTexture(float time)
{
    wait_.OnReceiveTexture(*this, time);
}

void AppController::TurnModels()
{
    const Input& input = Input::Instance();
    for (const PointerEvent& event : input.PointerEvents()) {
        if (!IsPrimary(event))
            continue;
        // Screen y is negated here and for the current pointer below; both must use the same sign
        // for their difference to mean anything.
        const glm::vec3 position(event.position.x, -event.position.y, 0.0f);
        if (event.type == PointerEvent::Type::Down) {
            _isDrag = true;
            // Taking the press position as the reference keeps the models from jumping by the
            // distance to where an earlier drag ended.
            _mouseReference = position;
        } else if (event.type == PointerEvent::Type::Up) {
            _isDrag = false;
        }
    }
    // Events are handled first, so a press and release within one frame turns nothing.
    if (!modelsContainer || !_isDrag)
        return;
    const glm::vec2 pointer = input.PointerPosition();
    const glm::vec3 position(pointer.x, -pointer.y, 0.0f);
    _mouseOffset = position - _mouseReference;
    // Moving right and moving up turn the same way. From (100, 200) to (130, 190) the offset is
    // (30, 10), so with a sensitivity of 0.1 the y rotation is -4.
    _rotation.y = -(_mouseOffset.x + _mouseOffset.y) * _sensitivity;
    modelsContainer->GetTransform().Rotate(_rotation);
    // Rotate adds to the current orientation, so the reference must follow the pointer; otherwise
    // a pointer held still would keep turning the models.
    _mouseReference = position;
}

} // namespace pagelift
