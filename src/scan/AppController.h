#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/BundleManager.h"
#include "src/scan/HandOverWait.h"
#include "src/scan/ITrackingScene.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

namespace pagelift {

class ArCameraBehaviour;
class ArDatasetManager;
class AudioSpeaker;
class CaptureCamera;
class GameObject;

// The scan scene's controller. When the tracker has started it places a
// hidden copy of every model of the current theme under "ModelsContainer",
// activates the theme's target database and closes the loading panel; the
// tracking handlers then show a model while its page is tracked. While a
// hand-over is pending it runs the wait for the big screen's answer, with
// the tracker stopped, and starts the tracker again 2 s after the visitor
// closes the success or time-out dialog. Dragging turns the models.
class AppController : public Component, public ITrackingScene {
public:
    static constexpr const char* TAG = "AppController";
    static constexpr float TrackerRestartSeconds = 2.0f;

    // The live controller, or none.
    static AppController* Instance() { return instance.Get(); }

    AppController();
    ~AppController() override;

    // Model name to the model's copy in this scene.
    std::map<std::string, Ref<GameObject>, std::less<>> GOModels;
    // Model name to clip name to clip: the shared sound table itself.
    const ModelAudioTable* GOAudios = &BundleManager::ListAudios;
    // Set in the scene.
    Ref<CaptureCamera> RenderCamera;
    Ref<pagelift::AudioSpeaker> AudioSpeaker;
    Ref<GameObject> modelsContainer;
    Ref<ArCameraBehaviour> arCamera;
    float _sensitivity = 0.1f;

    // The model whose page was found last; empty after a page is lost.
    std::string CurrentModel;

    // "vn" for Vietnamese, "us" for English, else empty: the narration clip's name.
    std::string GetCurrentLanguage() const;
    std::string CurrentLanguage() const { return GetCurrentLanguage(); }

    void Initialize();
    Routine C_Initialize();
    void StartTracker();
    Routine C_StartTracker();
    void Instance_OnReceiveTexture(float time);
    void OpenSuccessPopup() { wait_.OpenSuccessPopup(); }

    bool IsScanable() const override { return wait_.IsScanable(); }
    void SetIsScanable(bool scanable) override { wait_.SetIsScanable(scanable); }
    float ScanMaxWaitTime() const override { return wait_.ScanMaxWaitTime(); }
    void SetScanMaxWaitTime(float seconds) override { wait_.SetScanMaxWaitTime(seconds); }
    float ScanTimer() const override { return wait_.ScanTimer(); }
    void SetScanTimer(float seconds) override { wait_.SetScanTimer(seconds); }
    const HandOverWait& Wait() const { return wait_; }

    // Pointer positions with y up, as the turn reads them.
    glm::vec3 _mouseReference { 0.0f };
    glm::vec3 _mouseOffset { 0.0f };
    glm::vec3 _rotation { 0.0f };
    bool _isDrag = false;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopTrackerWhileWaiting();
    void PlaceModels();
    void ShowDatasetFailure();
    void TurnModels();

    static inline Ref<AppController> instance;
    HandOverWait wait_;
    std::unique_ptr<ArDatasetManager> datasetManager_;
    bool initializing_ = false;
};

} // namespace pagelift
