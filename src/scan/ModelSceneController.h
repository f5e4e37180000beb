#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Texture.h"
#include "src/content/BundleManager.h"
#include "src/scan/HandOverWait.h"
#include "src/scan/ITrackingScene.h"
#include "src/scan/ScanUploader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;
class MainSampleTexture;
class ScrollSampleTexture;

// The model scene's controller. It shows the current theme's models one at
// a time (the entries of the sample table, in its order), each with its
// samples in the row and its first sample on it; the browse buttons move
// between models, a press on the row chooses a sample, and send hands the
// chosen sample over to the big screen as a scan would be, through the
// shared upload loop and wait. Each press of send queues one hand-over, also
// during a wait. A theme without samples says so and offers back and change.
class ModelSceneController : public Component, public ITrackingScene {
public:
    static constexpr const char* TAG = "ModelSceneController";
    // How far from the camera's plane the models stand.
    static constexpr float ContainerDepth = 10.0f;
    static constexpr int SampleJpegQuality = 75;

    ModelSceneController();

    // Set in the scene.
    Ref<ScrollSampleTexture> scrollSample;
    Ref<MainSampleTexture> mainSample;
    Ref<GameObject> buttonPrevious;
    Ref<GameObject> buttonNext;
    Ref<GameObject> buttonSend;
    Ref<GameObject> modelContainer;
    Ref<GameObject> modelContainerPlacePosition;
    // Shown in place of the model when the theme has no samples.
    Ref<GameObject> emptyNotice;

    int CurrentIndex() const { return currentIndex; }
    // Shows model `index` with its first sample; out of range is ignored.
    void SetCurrentIndex(int index);
    int CurrentDisplayIndex() const { return currentDisplayIndex; }
    // Chooses sample `index` of the shown model; out of range is ignored.
    void SetCurrentDisplayIndex(int index);
    // The shown model's name; empty before one is shown.
    std::string CurrentModel() const;

    void PressNext() { SetCurrentIndex(currentIndex + 1); }
    void PressPrevious() { SetCurrentIndex(currentIndex - 1); }
    void PressSend();
    void PressBack();
    void PressChange();
    void ScrollSample_OnModelSampleSelected(const ModelSample& sample);
    void Instance_OnReceiveTexture(float time);
    // Encodes `texture` as JPEG on a worker and queues it for the upload
    // loop, after the hand-overs of earlier presses.
    Routine C_GetTexture(std::string model, TexturePtr texture);

    bool IsScanable() const override { return wait_.IsScanable(); }
    void SetIsScanable(bool scanable) override { wait_.SetIsScanable(scanable); }
    float ScanMaxWaitTime() const override { return wait_.ScanMaxWaitTime(); }
    void SetScanMaxWaitTime(float seconds) override { wait_.SetScanMaxWaitTime(seconds); }
    float ScanTimer() const override { return wait_.ScanTimer(); }
    void SetScanTimer(float seconds) override { wait_.SetScanTimer(seconds); }
    const HandOverWait& Wait() const { return wait_; }
    const ScanUploader& Uploads() const { return uploader_; }

    bool IsFailedConfig() const { return !scrollSample || !mainSample; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    static int ModelCount();
    const std::vector<ModelSample>* ShownSamples() const;
    bool IsSampleIndex(int index) const;
    void PlaceContainer();
    void ShowWithoutSamples();

    HandOverWait wait_;
    ScanUploader uploader_;
    int currentIndex = -1;
    int currentDisplayIndex = -1;
    // Hand-overs join the upload queue in the order of their presses,
    // whichever encoding finishes first.
    std::uint64_t pressesTaken_ = 0;
    std::uint64_t pressesQueued_ = 0;
};

} // namespace pagelift
