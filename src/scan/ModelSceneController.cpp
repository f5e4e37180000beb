/*
 * Runs the model scene: choosing a model, choosing one of its samples and sending that sample to
 * the big screen. SetCurrentIndex brings the sample row, title, visible copy and texture in line
 * with one table entry, and a selected sample changes the texture and currentDisplayIndex
 * together. PressSend checks the token and starts a routine that encodes the texture and queues it
 * on uploader_, which is built with HandOver to pass a URL and model name to the socket. The
 * answer returns through the socket's OnReceiveTexture to wait_, which Update drives each frame.
 */
#include "src/scan/ModelSceneController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/scan/JpegEncoder.h"
#include "src/scan/MainSampleTexture.h"
#include "src/scan/ModelTitle.h"
#include "src/scan/ScrollSampleTexture.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/TokenCheckReaction.h"

#include <iterator>

namespace pagelift {

namespace {

void HandOver(const std::string& url, const std::string& model)
{
    if (SocketController* socket = SocketController::Instance())
        socket->SetTexture(url, model);
}

void Load(SceneName scene)
{
    if (LoadingScene::Instance)
        LoadingScene::Instance->LoadScene(std::string(SceneNameEnum::Name(scene)));
}

void Show(const Ref<GameObject>& object, bool shown)
{
    if (object && object->ActiveSelf() != shown)
        object->SetActive(shown);
}

// The entry of model `index` in the sample table; the caller checks the range.
const ModelSampleTable::Entry& ModelAt(int index)
{
    // ModelCount is 0 when there is no table, so the caller's range check also covers this
    // dereference.
    return *std::next(BundleManager::DictionaryModelSamples->begin(), index);
}

} // namespace

// Closing the success or time-out dialog does nothing further here.
ModelSceneController::ModelSceneController()
    : wait_({ {}, ButtonColor::Close, {} })
    , uploader_(HandOver)
{
}

void ModelSceneController::OnEnable()
{
    // Joined under this as the key, which OnDisable uses to leave again.
    if (scrollSample)
        scrollSample->OnModelSampleSelected.Add(this, [this](const ModelSample& sample) { ScrollSample_OnModelSampleSelected(sample); });
    if (SocketController* socket = SocketController::Instance())
        socket->OnReceiveTexture.Add(this, [this](float time) { Instance_OnReceiveTexture(time); });
}

void ModelSceneController::OnDisable()
{
    if (scrollSample)
        scrollSample->OnModelSampleSelected.Remove(this);
    if (SocketController* socket = SocketController::Instance())
        socket->OnReceiveTexture.Remove(this);
}

void ModelSceneController::Start()
{
    if (IsFailedConfig()) {
        DebugUtils::PrintLog(TAG, "Start", "Missing references", DebugUtils::LogType::Error);
        return;
    }
    PlaceContainer();
    // The copies must exist before SetCurrentIndex, which shows one of them by name.
    mainSample->InitializeModels(BundleManager::ListModels);
    SetCurrentIndex(0);
    // The references were checked above, so the call can only have refused index 0 because the
    // table is missing or empty.
    if (currentIndex < 0)
        ShowWithoutSamples();
    if (LoadingScene::Instance)
        LoadingScene::Instance->CloseLoadingScene();
}

// The container is a root of the scene, so its local position is its world one.
void ModelSceneController::PlaceContainer()
{
    if (!modelContainer || !modelContainerPlacePosition)
        return;
    const glm::vec3 mark = modelContainerPlacePosition->GetTransform().WorldPosition();
    // Only x and y come from the mark; the depth is fixed.
    modelContainer->GetTransform().SetLocalPosition({ mark.x, mark.y, ContainerDepth });
}

void ModelSceneController::Update()
{
    wait_.Update(static_cast<float>(Engine::Current().DeltaTime()));
}

int ModelSceneController::ModelCount()
{
    const auto& table = BundleManager::DictionaryModelSamples;
    return table ? static_cast<int>(table->Size()) : 0;
}

const std::vector<ModelSample>* ModelSceneController::ShownSamples() const
{
    if (currentIndex < 0 || currentIndex >= ModelCount())
        return nullptr;
    return &ModelAt(currentIndex).second;
}

std::string ModelSceneController::CurrentModel() const
{
    return currentIndex >= 0 && currentIndex < ModelCount() ? ModelAt(currentIndex).first : std::string();
}

void ModelSceneController::SetCurrentIndex(int index)
{
    const int count = ModelCount();
    // An index out of range leaves the shown model and both buttons as they are, so callers may
    // pass a neighbour's index unchecked.
    if (index < 0 || index >= count || IsFailedConfig())
        return;
    currentIndex = index;
    Show(buttonPrevious, index != 0);
    // The last model has no next one: with three models, index 2 gives 3 != 3, which hides the
    // button.
    Show(buttonNext, index + 1 != count);
    if (modelContainer)
        modelContainer->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));

    const auto& [name, samples] = ModelAt(index);
    // Back to the first sample, matching the texture put on below; the old index might not exist
    // for this model.
    currentDisplayIndex = 0;
    scrollSample->GenerateModelSample(samples);
    mainSample->SetText(ModelTitle::Of(name));
    mainSample->SetModel(name);
    // A model without samples keeps the texture it has, and PressSend refuses it because index 0
    // is not below a size of 0.
    if (!samples.empty())
        mainSample->UpdateTexture(name, samples.front().SampleTexture);
}

void ModelSceneController::SetCurrentDisplayIndex(int index)
{
    if (IsSampleIndex(index))
        currentDisplayIndex = index;
}

bool ModelSceneController::IsSampleIndex(int index) const
{
    const std::vector<ModelSample>* samples = ShownSamples();
    return samples && index >= 0 && index < static_cast<int>(samples->size());
}

// A sample the shown model does not have changes nothing, so the model
// always wears the sample that send would send.
void ModelSceneController::ScrollSample_OnModelSampleSelected(const ModelSample& sample)
{
    if (!IsSampleIndex(sample.SampleId))
        return;
    SetCurrentDisplayIndex(sample.SampleId);
    mainSample->UpdateTexture(CurrentModel(), sample.SampleTexture);
}

void ModelSceneController::PressSend()
{
    // This also ensures that ShownSamples is not null where it is dereferenced below.
    if (!IsSampleIndex(currentDisplayIndex))
        return;
    const ApiController::TokenCheck check = ApiController::Instance().CheckToken(GlobalData::Instance().UserToken());
    if (!TokenCheckReaction::BeforeAction(TokenCheckReaction::Classify(check.code, check.device.has_value())))
        return;
    const ModelSample& sample = (*ShownSamples())[static_cast<std::size_t>(currentDisplayIndex)];
    if (sample.SampleTexture)
        StartRoutine(C_GetTexture(CurrentModel(), sample.SampleTexture));
}

// Model and texture are taken by value because the routine goes on after PressSend has returned,
// when references to its locals would dangle.
Routine ModelSceneController::C_GetTexture(std::string model, TexturePtr texture)
{
    SetIsScanable(false);
    // Each press draws a turn number, so uploads are queued in the order of the presses.
    const std::uint64_t turn = pressesTaken_++;
    auto encoder = std::make_shared<JpegEncoder>();
    encoder->Start(texture->Pixels(), SampleJpegQuality);
    // Being encoded is not enough: a press with turn 5 also waits until pressesQueued_ is 5, when
    // the five before it have had their turn.
    auto ready = [this, encoder, turn] { return encoder->IsDone() && pressesQueued_ == turn; };
    co_await Until(ready);
    // Counted before the bytes are checked, so a failed encoding still passes the turn on;
    // otherwise every later press would wait forever.
    ++pressesQueued_;
    std::vector<std::uint8_t> bytes = encoder->TakeBytes();
    // The encoder has logged why; the wait's time-out tells the visitor.
    if (bytes.empty())
        co_return;
    uploader_.Enqueue(*this, { std::move(model), std::move(bytes) });
}

void ModelSceneController::PressBack()
{
    Load(SceneName::Menu);
}

void ModelSceneController::PressChange()
{
    Load(SceneName::Main);
}

void ModelSceneController::Instance_OnReceiveTexture(float time)
{
    wait_.OnReceiveTexture(*this, time);
}

void ModelSceneController::ShowWithoutSamples()
{
    DebugUtils::PrintLog(TAG, "Start", "The theme has no samples to show.", DebugUtils::LogType::Warning);
    Show(buttonPrevious, false);
    Show(buttonNext, false);
    Show(buttonSend, false);
    Show(emptyNotice, true);
    // Reached from Start only after the reference check, so mainSample and scrollSample are used
    // here without another one.
    mainSample->HideAllModels();
    mainSample->GetGameObject().SetActive(false);
    scrollSample->GetGameObject().SetActive(false);
}

} // namespace pagelift
