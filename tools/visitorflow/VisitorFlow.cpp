/*
 * Plays one visitor's session on the running app and records what each step showed. Run goes
 * through a fixed table of steps, which press buttons through the world's driver or call the
 * operator tool, then wait for a condition on the app's scenes and dialogs. See, Await and Press
 * fill in the Step they are given with the scene, the dialogs, a screenshot or the reason for a
 * failure. The steps share one AppWorld and what earlier steps noted, such as the device id, so
 * their order matters and the first failure ends the run.
 */
#include "tools/visitorflow/VisitorFlow.h"

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/content/BundleManager.h"
#include "src/plugin/RunningProcess.h"
#include "src/scan/AppController.h"
#include "src/scan/CameraChoice.h"
#include "src/scan/ModelSceneController.h"
#include "src/scan/PanelScan.h"
#include "src/scan/ScrollSampleTexture.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "src/ui/GenericModal.h"
#include "src/ui/LoadingModal.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"
#include "tools/visitorflow/AppWorld.h"

#include <chrono>
#include <cstdio>

namespace pagelift {

namespace {

constexpr const char* Tag = "VisitorFlow";
// Frames a dialog's opening clip (a quarter of a second) needs to settle
// before a screenshot, and what a scene's own entrance needs.
constexpr int DialogFrames = 10;
// Both counts are in frames of AppWorld::FrameSeconds: 10 frames are a third of a second of app
// time, enough for the quarter-second clip, and 20 are two thirds.
constexpr int SceneFrames = 20;
// The sample the visitor picks in the Model scene: the second of the row.
constexpr std::size_t SampleChosen = 1;

// The dialogs a visitor reads, oldest first: those not on their way out.
std::vector<Modal*> ShownDialogs()
{
    // The manager's list can still hold a modal that is playing its closing clip, so it is
    // filtered by animator state. Counting shown dialogs is therefore not the same as
    // ModalManager::Count(), which the steps use when they need the list empty.
    std::vector<Modal*> shown;
    for (Modal* modal : ModalManager::OpenModals()) {
        const Animator* animator = nullptr;
        if (const auto* dialog = dynamic_cast<GenericModal*>(modal))
            animator = dialog->m_Animator.Get();
        else if (const auto* wait = dynamic_cast<LoadingModal*>(modal))
            animator = wait->m_Animator.Get();
        // A modal of another type, or one with no animator set, counts as shown, since only the
        // "Close" state marks it as leaving.
        if (!animator || animator->CurrentState() != "Close")
            shown.push_back(modal);
    }
    return shown;
}

// Looks at the last shown dialog alone: with a LoadingModal on top of a GenericModal this gives
// null and NewestWait gives the modal. Callers must expect null.
GenericModal* NewestDialog()
{
    const auto shown = ShownDialogs();
    return shown.empty() ? nullptr : dynamic_cast<GenericModal*>(shown.back());
}

LoadingModal* NewestWait()
{
    const auto shown = ShownDialogs();
    return shown.empty() ? nullptr : dynamic_cast<LoadingModal*>(shown.back());
}

std::string TextOf(const Ref<Text>& text)
{
    return text ? text->GetText() : std::string();
}

std::string NewestBody()
{
    if (const GenericModal* dialog = NewestDialog())
        return TextOf(dialog->m_Body);
    if (const LoadingModal* wait = NewestWait())
        return TextOf(wait->m_Body);
    // With no dialog, or one of another type, the text is empty, so a wait for a given phrase just
    // goes on.
    return {};
}

// What a dialog's button shows: its caption, or for an icon button the
// colour of its icon in brackets ("(Yes)" is the green tick); empty when the
// slot is hidden.
std::string Caption(const GenericModal& dialog, const Button& button)
{
    // Indexed by the numeric value of a background's Color, so the names must stay in the order of
    // that enum and cover each value in it. A new colour needs its name here too.
    static const char* const colours[] = { "Yes", "No", "Close", "TextYes", "TextNo", "Success" };
    const GameObject& slot = button.GetGameObject();
    if (!slot.ActiveSelf())
        return {};
    // A visible caption wins over the icon. A child named "Text" must carry a Text component, as
    // it is read without a check.
    const GameObject* caption = slot.FindChild("Text");
    if (caption && caption->ActiveSelf())
        return caption->GetComponent<Text>()->GetText();
    const Image* icon = slot.GetComponent<Image>();
    // The icon's colour is not stored on the button, so it is found by comparing its sprite with
    // the dialog's own backgrounds; the first match decides.
    for (const GenericModal::ButtonBackground& background : dialog.m_ButtonBackgrounds) {
        if (icon && icon->sprite == background.Sprite)
            return std::string("(") + colours[static_cast<int>(background.Color)] + ")";
    }
    // A visible button with an unknown icon still gets a non-empty caption, so Observe lists it
    // instead of taking it for a hidden slot.
    return "(?)";
}

// CurrentModel alone is not enough: the model's copy must also exist and be active, or it is not
// on screen yet.
bool ShowsModel(const std::string& model)
{
    const AppController* app = AppController::Instance();
    if (!app || app->CurrentModel != model)
        return false;
    const auto copy = app->GOModels.find(model);
    return copy != app->GOModels.end() && copy->second && copy->second->ActiveSelf();
}

bool SuccessShown()
{
    const GenericModal* dialog = NewestDialog();
    // Compared with the localized phrase, so the check follows the language the app is running in.
    return dialog && TextOf(dialog->m_Body) == LocalizationManager::Localize("Successfully sent model.");
}

bool TrackerRunning()
{
    return ArCameraBehaviour::Instance() && ArCameraBehaviour::Instance()->Tracker().IsActive();
}

} // namespace

VisitorFlow::VisitorFlow(Settings settings, Renderer& renderer, Window* window)
    : settings_(std::move(settings)), renderer_(renderer), window_(window)
{
    // The operator's tool runs in its own folder.
    for (std::filesystem::path* path : { &settings_.operatorTool, &settings_.serverData, &settings_.page })
        *path = std::filesystem::absolute(*path);
    // Both overrides must be in place before Start builds a world, so that the app finds this
    // server and camera from its first frame. The camera's source is built from the page path
    // after it was made absolute above.
    DeploymentSettings::Override(settings_.restUrl, settings_.restUrl + "/socket.io/", std::nullopt);
    CameraChoice::Override("synthetic:" + settings_.page.string());
}

VisitorFlow::~VisitorFlow()
{
    // The world ends while the overrides still hold; otherwise the app would shut down with its
    // server address and camera already switched back.
    world_.reset();
    CameraChoice::Override(std::nullopt);
    DeploymentSettings::Reset();
}

std::vector<VisitorFlow::Step> VisitorFlow::Run(const std::function<void(const Step&)>& onStep)
{
    struct Plan {
        const char* name;
        const char* caption;
        bool (VisitorFlow::*run)(Step&);
    };
    // Each step starts from the screen the one before it left, so a new entry has to fit between
    // its neighbours' states. Name and caption are copied into the Step for the report.
    static const Plan plan[] = {
        { "start", "The app starts, reads its configuration and shows the Login scene", &VisitorFlow::Start },
        { "login", "The operator's code logs the device in; the Menu asks to download the theme", &VisitorFlow::LogIn },
        { "download", "Download accepted: the theme's content arrives with its progress", &VisitorFlow::Download },
        { "instructions", "The archive is loaded; a new device shows the instructions once", &VisitorFlow::Instructions },
        { "menu", "The Menu in the theme's pictures", &VisitorFlow::Menu },
        { "scan", "Start: the scan scene films a coloured page", &VisitorFlow::OpenScan },
        { "found", "The page is found: its model wears the colouring live", &VisitorFlow::PageFound },
        { "sending", "Scan: the capture goes to the big screen", &VisitorFlow::Send },
        { "success", "The big screen answers: success", &VisitorFlow::Answered },
        { "models", "The Model scene: the theme's models with their ready-coloured samples, one chosen", &VisitorFlow::OpenModels },
        { "sample-sent", "Send: the sample reaches the big screen the same way", &VisitorFlow::SendSample },
        { "disabled", "The operator disables the device", &VisitorFlow::Disable },
        { "enabled", "The operator enables it again", &VisitorFlow::Enable },
        { "restart", "The app started again goes straight to the Menu with its stored login", &VisitorFlow::Restart },
    };
    std::vector<Step> steps;
    for (const Plan& entry : plan) {
        Step step;
        step.name = entry.name;
        step.caption = entry.caption;
        // Drops scenes revealed after the previous step's last observation, so that step.revealed
        // holds only this step's own. Before Start there is no world yet.
        if (world_)
            world_->TakeRevealed();
        const auto start = std::chrono::steady_clock::now();
        const bool passed = (this->*entry.run)(step);
        step.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Covers a step that returned false without giving a reason, such as LogIn when the code
        // cannot be typed.
        if (!passed && step.failure.empty())
            step.failure = "failed";
        steps.push_back(step);
        // Called for a failed step as well, before the loop stops, so a listener sees the failure
        // as it happens.
        if (onStep)
            onStep(step);
        if (!passed)
            break;
    }
    return steps;
}

bool VisitorFlow::Start(Step& step)
{
    std::error_code error;
    // An empty data folder makes this a new device: no stored login, and the instructions still to
    // be shown, which later steps wait for. The error_code overload keeps a failed removal from
    // throwing.
    std::filesystem::remove_all(settings_.dataDir, error);
    world_ = std::make_unique<AppWorld>(settings_.dataDir, renderer_, window_);
    return See(step, [&] { return world_->Revealed("Login"); }, "the Login scene", "login");
}

bool VisitorFlow::LogIn(Step& step)
{
    if (!world_->Driver().Type("InputDeviceID", settings_.loginCode) || !Press(step, "ButtonLogin"))
        return false;
    const bool asked = See(step, [] { return NewestBody().starts_with("The app requires updates"); }, "the download question", "download-question");
    // Read after the login, since Operator passes this id to the tool in the disable and enable
    // steps.
    deviceId_ = GlobalData::Instance().DeviceId();
    return asked;
}

bool VisitorFlow::Download(Step& step)
{
    GenericModal* question = NewestDialog();
    std::string accept;
    // Without a question the loop runs over an empty vector and accept stays empty, which Press
    // turns into a failure. The button is found by its green tick, not by its position.
    for (const auto& button : question ? question->m_Buttons : std::vector<Ref<Button>> {}) {
        if (button && Caption(*question, *button) == "(Yes)")
            accept = button->GetGameObject().Name();
    }
    return Press(step, accept) && See(step, [] { return NewestWait() != nullptr; }, "the download's progress", "download-progress");
}

bool VisitorFlow::Instructions(Step& step)
{
    // Revealed alone would pass with the download dialog still open, so the wait also needs the
    // modal list empty.
    return See(step, [&] { return world_->Revealed("SelectTheme") && ModalManager::Count() == 0; }, "the instructions", "instructions");
}

bool VisitorFlow::Menu(Step& step)
{
    return Press(step, "ButtonSkip") && Press(step, "ButtonBack")
        && See(step, [&] { return world_->Revealed("Menu") && ModalManager::Count() == 0; }, "the Menu", "menu");
}

bool VisitorFlow::OpenScan(Step& step)
{
    return Press(step, "PlayButton") && See(step, [&] { return world_->Revealed("Main"); }, "the scan scene", "scan");
}

bool VisitorFlow::PageFound(Step& step)
{
    // Waits without a screenshot first; the picture is taken only after the model has worn the
    // page for a while.
    if (!Await(step, [&] { return ShowsModel(settings_.model); }, "the " + settings_.model + " model on its page"))
        return false;
    // A second of the live page on the moving model.
    world_->RunUntil([] { return false; }, std::chrono::seconds(1));
    // Checked again, because the page may have been lost during that second; if so, this waits for
    // it to come back.
    return See(step, [&] { return ShowsModel(settings_.model); }, "the " + settings_.model + " model on its page", "found");
}

bool VisitorFlow::Send(Step& step)
{
    return Press(step, "ButtonScan") && See(step, [] { return NewestWait() != nullptr; }, "the sending dialog", "sending");
}

bool VisitorFlow::Answered(Step& step)
{
    if (!See(step, SuccessShown, "the success dialog", "success"))
        return false;
    // Keeps the pixels that were sent while the success dialog is up, before closing it sets the
    // scene up for another scan.
    if (GameObject* panel = UiDriver::Find("PanelScan"); panel && panel->GetComponent<PanelScan>()->Texture())
        sentCapture_ = panel->GetComponent<PanelScan>()->Texture()->Pixels();
    // Closing the dialog makes the scene ready for the next visitor: the
    // tracker starts again two seconds later and finds the page.
    return Press(step, NewestDialog()->m_Buttons[0]->GetGameObject().Name())
        && Await(step, [&] { return TrackerRunning() && ShowsModel(settings_.model) && ModalManager::Count() == 0; },
            "the scan scene ready again");
}

bool VisitorFlow::OpenModels(Step& step)
{
    // The last condition holds at once, so See here only records the scene and takes the picture
    // after the press.
    return Press(step, "ButtonChange") && Await(step, [&] { return world_->Revealed("Model"); }, "the Model scene")
        && Press(step, ScrollSampleTexture::ItemName(SampleChosen)) && See(step, [] { return true; }, "the sample chosen", "models");
}

bool VisitorFlow::SendSample(Step& step)
{
    GameObject* holder = UiDriver::Find("ModelSceneController");
    const ModelSceneController* scene = holder ? holder->GetComponent<ModelSceneController>() : nullptr;
    const auto& samples = BundleManager::DictionaryModelSamples;
    // A negative index means nothing is selected; it must be caught here, since the cast to size_t
    // would turn -1 into a huge index.
    if (!scene || !samples || scene->CurrentIndex() < 0 || scene->CurrentDisplayIndex() < 0) {
        step.failure = "no sample shown";
        return false;
    }
    // Model and sample are noted before the press, so they name what was on display when it was
    // sent, whatever the scene shows afterwards.
    const std::string model = samples->Keys()[static_cast<std::size_t>(scene->CurrentIndex())];
    sentSample_ = { model, static_cast<std::size_t>(scene->CurrentDisplayIndex()) };
    return Press(step, "ButtonSend") && See(step, SuccessShown, "the success dialog", "sample-sent")
        && Press(step, NewestDialog()->m_Buttons[0]->GetGameObject().Name())
        && Await(step, [] { return ModalManager::Count() == 0; }, "the dialog closed");
}

bool VisitorFlow::Disable(Step& step)
{
    // The tool's success only means its command ended well; the step passes once the app itself
    // has reacted with the warning.
    return Operator(step, "disable")
        && See(step, [] { return NewestBody() == "Your device has been disabled"; }, "the disabled-device warning", "disabled");
}

bool VisitorFlow::Enable(Step& step)
{
    return Operator(step, "enable") && See(step, [] { return ModalManager::Count() == 0; }, "the warning closed", "enabled");
}

bool VisitorFlow::Restart(Step& step)
{
    // The old world must be gone before the new one is built. A plain assignment would build the
    // new one first, and the old destructor would then clear the process state and the
    // reachability override under it. The data folder is kept this time, so the stored login
    // survives.
    world_.reset();
    world_ = std::make_unique<AppWorld>(settings_.dataDir, renderer_, window_);
    // A dialog also ends the wait, so a login that was not accepted is reported at once with its
    // text instead of after the full time limit.
    if (!See(step, [&] { return world_->Revealed("Menu") || ModalManager::Count() > 0; }, "the Menu", "restart"))
        return false;
    if (!step.dialogs.empty())
        step.failure = "a dialog instead of the Menu: \"" + NewestBody() + "\"";
    // See has just filled in step.dialogs, so this judges the moment the wait ended, before the
    // screenshot's extra frames.
    return step.dialogs.empty();
}

bool VisitorFlow::Press(Step& step, const std::string& name)
{
    // An empty name means the caller found no button to press, and fails like a click that did not
    // land.
    if (!name.empty() && world_->Driver().Click(name))
        return true;
    step.failure = "nothing to press for " + (name.empty() ? std::string("the step") : name);
    Observe(step);
    return false;
}

bool VisitorFlow::See(Step& step, const std::function<bool()>& seen, const std::string& what, const std::string& shot)
{
    if (!Await(step, seen, what))
        return false;
    // Observed before the shot, since Shoot runs more frames and the app may move on during them.
    Observe(step);
    Shoot(step, shot);
    return true;
}

bool VisitorFlow::Await(Step& step, const std::function<bool()>& seen, const std::string& what)
{
    // Uses RunUntil's default limit of 30 seconds. The condition is tested before the first frame,
    // so one that already holds passes without running any.
    if (world_->RunUntil(seen))
        return true;
    step.failure = "never saw " + what + " (newest dialog: \"" + NewestBody() + "\")";
    // Records the screen on failure too, so the report shows what was there instead.
    Observe(step);
    return false;
}

bool VisitorFlow::Operator(Step& step, const std::string& command)
{
    // Set in advance so that both early returns below carry it; cleared only once the tool has
    // exited with 0.
    step.failure = "the operator tool's " + command + " failed";
    std::string error;
    auto tool = plugin::RunningProcess::Start(PAGELIFT_NODE_EXECUTABLE,
        { settings_.operatorTool.string(), "--url", settings_.restUrl, "--data", settings_.serverData.string(), command, deviceId_ }, &error);
    if (!tool) {
        Log::Error(Tag, "cannot start the operator tool: " + error);
        return false;
    }
    // The app keeps running while the operator types.
    world_->RunUntil([&] { return tool->ExitCode().has_value(); });
    const std::optional<int> code = tool->ExitCode();
    // An empty code also differs from 0, so a tool still running when the wait ran out counts as
    // failed.
    if (code != 0) {
        Log::Error(Tag, "the operator tool's " + command + " failed: " + tool->TakeError());
        return false;
    }
    step.failure.clear();
    return true;
}

void VisitorFlow::Observe(Step& step) const
{
    step.scene = world_->GetEngine().ActiveSceneName();
    // The scene asked about is the active one itself, so a false answer can only come from the
    // loading panel or a LoadingScene that does not exist.
    step.loadingPanel = !world_->Revealed(step.scene);
    step.revealed = world_->TakeRevealed();
    // Each call replaces what an earlier one in the same step recorded; the lists are not added
    // up.
    step.dialogs.clear();
    for (Modal* modal : ShownDialogs()) {
        Dialog seen;
        if (const auto* dialog = dynamic_cast<GenericModal*>(modal)) {
            seen.title = TextOf(dialog->m_Title);
            seen.body = TextOf(dialog->m_Body);
            for (const auto& button : dialog->m_Buttons) {
                // Hidden slots have an empty caption and are left out, so the position in
                // seen.buttons need not match the one in m_Buttons.
                if (button && !Caption(*dialog, *button).empty())
                    seen.buttons.push_back(Caption(*dialog, *button));
            }
        } else if (const auto* wait = dynamic_cast<LoadingModal*>(modal)) {
            seen.body = TextOf(wait->m_Body);
        }
        step.dialogs.push_back(seen);
    }
}

void VisitorFlow::Shoot(Step& step, const std::string& name)
{
    if (settings_.screenshots.empty())
        return;
    // Lets opening animations settle first; any open modal, even one that is closing, selects the
    // dialog's count.
    world_->Frames(ModalManager::Count() > 0 ? DialogFrames : SceneFrames);
    char number[16];
    // Counted over the whole run and padded to two digits, so files sort in the order taken: the
    // third shot, of the progress dialog, is "03-download-progress.png". A failed save uses up its
    // number and does not fail the step.
    std::snprintf(number, sizeof number, "%02d-", ++shots_);
    const std::string file = number + name + ".png";
    if (world_->GetDisplay().SaveScreenshot(settings_.screenshots / file))
        step.screenshot = file;
    else
        Log::Warning(Tag, "cannot save the screenshot " + file);
}

} // namespace pagelift
