/*
 * Assembles the scan scene from the AR camera outwards. Build first makes the ArCameraBehaviour,
 * because the scene camera's feed, the framing indicator and the AppController all hold a pointer
 * to it. The canvas object carries MainController and AppController, and the latter also receives
 * the capture camera, the speaker and the container for the models. Touches travel from the
 * panel's buttons to PanelScan. Within the canvas, order of creation matters: the panel with its
 * tinted background comes before the indicator that must stay visible over it.
 */
#include "src/scenes/MainScene.h"

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/diagnostics/ResizeableRect.h"
#include "src/scan/AppController.h"
#include "src/scan/CameraChoice.h"
#include "src/scan/CameraFeed.h"
#include "src/scan/CaptureCamera.h"
#include "src/scan/CaptureOrientation.h"
#include "src/scan/CheckCaptureBound.h"
#include "src/scan/PanelScan.h"
#include "src/scenes/Pictures.h"
#include "src/shell/MainController.h"
#include "src/ui/AudioSpeaker.h"
#include "src/ui/LocalizationManager.h"

namespace pagelift {

namespace {

constexpr glm::vec4 Ink { 0.16f, 0.18f, 0.24f, 1.0f };
constexpr glm::vec4 Green { 0.20f, 0.66f, 0.36f, 1.0f };
constexpr glm::vec4 Red { 0.86f, 0.27f, 0.25f, 1.0f };

// Dereferences the component without a check, so it may only be given UI objects that have a
// RectTransform.
RectTransform& RectOf(GameObject& object) { return *object.GetComponent<RectTransform>(); }

// The AR camera, the render camera of the capture and the orientation rule.
ArCameraBehaviour* BuildArCamera()
{
    GameObject* object = GameObject::Create("ARCamera");
    auto* arCamera = object->AddComponent<ArCameraBehaviour>();
    // Read once, so the opened source and the back camera flag below describe the same choice.
    const CameraChoice choice = CameraChoice::Current();
    arCamera->SetSource(choice.Open());
    // CaptureCamera has to sit on the same object as the AR camera, because MainScene::Build finds
    // it again through arCamera's game object.
    object->AddComponent<CaptureCamera>()->arCamera = arCamera;
    auto* orientation = object->AddComponent<CaptureOrientation>();
    orientation->arCamera = arCamera;
    orientation->backCamera = choice.IsBackCamera();
    return arCamera;
}

// The scene camera: the camera picture as background, the models in front.
void BuildSceneCamera(ArCameraBehaviour* arCamera)
{
    GameObject* object = GameObject::Create("MainCamera");
    auto* camera = object->AddComponent<Camera>();
    camera->GetTransform().SetLocalPosition({ 0.0f, 0.3f, 3.6f });
    camera->fieldOfView = 35.0f;
    camera->backgroundColour = { 0.0f, 0.0f, 0.0f, 1.0f };
    auto* feed = object->AddComponent<CameraFeed>();
    feed->arCamera = arCamera;
    feed->camera = camera;
}

// Returns the pill's object and hands its text back through label, because CheckCaptureBound needs
// both: the object to show or hide and the text to write to. The name also serves as the first
// caption.
GameObject* BuildIndicator(const std::string& name, GameObject* parent, glm::vec4 colour, Pictures::Mark mark, Text*& label)
{
    // The shared picture is white and takes its colour from the image tint, so one sprite serves
    // both the green and the red pill.
    static const SpritePtr back = Pictures::Rounded({ 64, 64 }, 32.0f, glm::vec4(1.0f));
    Image* pill = UiFactory::CreateImage(name, parent, { 320.0f, 88.0f }, colour, back);
    pill->type = Image::Type::Sliced;
    pill->raycastTarget = false;
    GameObject& object = pill->GetGameObject();
    // The icon's disc has the same colour as the pill, so it blends in and only the mark stands
    // out.
    Image* icon = UiFactory::CreateImage("Icon", &object, { 64.0f, 64.0f }, glm::vec4(1.0f),
        Pictures::Rounded({ 64, 64 }, 32.0f, colour, mark));
    icon->raycastTarget = false;
    RectOf(icon->GetGameObject()).Place({ 0.0f, 0.5f }, { 0.0f, 0.5f }, { 16.0f, 0.0f }, { 64.0f, 64.0f });
    label = UiFactory::CreateText("Text", &object, name, 40.0f, { 210.0f, 88.0f });
    label->alignment = TextAnchor::MiddleCenter;
    label->colour = glm::vec4(1.0f);
    // Counted from the right edge: 320 - 20 - 210 = 90, so the text box starts 10 units after the
    // icon, which spans 16 to 80.
    RectOf(label->GetGameObject()).Place({ 1.0f, 0.5f }, { 1.0f, 0.5f }, { -20.0f, 0.0f }, { 210.0f, 88.0f });
    return &object;
}

// Stacks a Good and a Bad pill in one holder of the same size. They cover each other, so only one
// should be active at a time; Bad is switched off here and Good is what shows first.
void BuildFramingIndicator(GameObject* root, ArCameraBehaviour* arCamera)
{
    GameObject* holder = UiFactory::CreateElement("CaptureBound", root, { 320.0f, 88.0f });
    RectOf(*holder).Place({ 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, -40.0f }, { 320.0f, 88.0f });
    auto* bound = holder->AddComponent<CheckCaptureBound>();
    // Filled by BuildIndicator through its reference parameter, so they are valid only after the
    // two calls below.
    Text* goodText = nullptr;
    Text* badText = nullptr;
    bound->Good = BuildIndicator("Good", holder, Green, Pictures::Mark::Check, goodText);
    bound->Bad = BuildIndicator("Bad", holder, Red, Pictures::Mark::Cross, badText);
    bound->textGood = goodText;
    bound->textBad = badText;
    bound->arCamera = arCamera;
    bound->Bad->SetActive(false);
}

// Builds a captioned button with an icon at its left end for one of the upper corners. The anchor
// is also used as the pivot, so the offset is measured from the matching corner of the button
// itself.
Button* CornerButton(const std::string& name, GameObject* parent, const std::string& label, glm::vec2 anchor, Pictures::Mark mark)
{
    static const SpritePtr plate = Pictures::Rounded({ 96, 96 }, 28.0f, glm::vec4(1.0f));
    Button* button = UiFactory::CreateButton(name, parent, label, { 260.0f, 110.0f });
    GameObject& object = button->GetGameObject();
    // The inset has to point into the screen, so its sign depends on the side: anchor x 0 gives
    // +48 for Menu on the left, and anchor x 1 gives -48 for Models on the right.
    RectOf(object).Place(anchor, anchor, { anchor.x == 0.0f ? 48.0f : -48.0f, -40.0f }, { 260.0f, 110.0f });
    if (auto* image = object.GetComponent<Image>()) {
        image->sprite = plate;
        image->type = Image::Type::Sliced;
        image->colour = { 1.0f, 1.0f, 1.0f, 0.92f };
    }
    // Restyles the text child that the factory made; if there is none, the button simply keeps its
    // icon.
    if (GameObject* text = object.FindChild("Text")) {
        auto* caption = text->GetComponent<Text>();
        caption->fontSize = 40.0f;
        caption->colour = Ink;
        caption->alignment = TextAnchor::MiddleCenter;
        RectOf(*text).Place({ 1.0f, 0.5f }, { 1.0f, 0.5f }, { -16.0f, 0.0f }, { 170.0f, 110.0f });
    }
    Image* icon = UiFactory::CreateImage("Icon", &object, { 64.0f, 64.0f }, glm::vec4(1.0f),
        Pictures::Rounded({ 64, 64 }, 32.0f, Ink, mark));
    icon->raycastTarget = false;
    RectOf(icon->GetGameObject()).Place({ 0.0f, 0.5f }, { 0.0f, 0.5f }, { 20.0f, 0.0f }, { 64.0f, 64.0f });
    return button;
}

// Fills the canvas with the tint, the two corner buttons and the scan button. PanelScan is added
// before the buttons, because the exit and change handlers capture it, and it receives the
// background, the scan button and its picture once they exist.
void BuildPanel(GameObject* root)
{
    GameObject* panel = UiFactory::CreateElement("PanelScan", root, { 1920.0f, 1080.0f });
    RectOf(*panel).Stretch();
    panel->AddComponent<ResizeableRect>("Layout/Main");
    // The theme's scan picture tints the camera picture and frames the page.
    Image* background = UiFactory::CreateImage("BackgroundScan", panel, { 1920.0f, 1080.0f }, { 1.0f, 1.0f, 1.0f, 0.28f });
    // The tint covers the whole screen, so it must not count as a touch target.
    background->raycastTarget = false;
    RectOf(background->GetGameObject()).Stretch();
    auto* scan = panel->AddComponent<PanelScan>();
    scan->backgroundImg = background;

    // The caption is looked up once while the scene is built, and the button receives the finished
    // string.
    Button* exit = CornerButton("ButtonExit", panel, LocalizationManager::Localize("Menu"), { 0.0f, 1.0f }, Pictures::Mark::Cross);
    exit->onClick.Add(scan, [scan] { scan->OnClickExit(); });
    Button* change = CornerButton("ButtonChange", panel, LocalizationManager::Localize("Models"), { 1.0f, 1.0f }, Pictures::Mark::Star);
    change->onClick.Add(scan, [scan] { scan->PressChange(); });

    static const SpritePtr fallback = Pictures::Rounded({ 220, 220 }, 110.0f, { 0.96f, 0.66f, 0.12f, 1.0f }, Pictures::Mark::Check);
    Button* button = UiFactory::CreateButton("ButtonScan", panel, "", { 220.0f, 220.0f });
    GameObject& object = button->GetGameObject();
    RectOf(object).Place({ 0.5f, 0.0f }, { 0.5f, 0.0f }, { 0.0f, 48.0f }, { 220.0f, 220.0f });
    object.AddComponent<ResizeableRect>("Layout/Main");
    // The button's own image is made fully transparent instead of being removed; the visible
    // picture is the child added below.
    if (auto* plate = object.GetComponent<Image>())
        plate->colour = glm::vec4(0.0f);
    if (GameObject* text = object.FindChild("Text"))
        text->SetActive(false);
    // Starts with the drawn fallback. Touches pass through it to the button, and keeping the
    // aspect protects pictures that are not square from being stretched.
    Image* picture = UiFactory::CreateImage("SendButton", &object, { 220.0f, 220.0f }, glm::vec4(1.0f), fallback);
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    RectOf(picture->GetGameObject()).Stretch();
    scan->btnScan = button;
    scan->sendButton = picture;
}

} // namespace

void MainScene::Build()
{
    ArCameraBehaviour* arCamera = BuildArCamera();
    BuildSceneCamera(arCamera);
    GameObject* models = GameObject::Create("ModelsContainer");
    // The container lies 0.3 below the origin and the scene camera 0.3 above it, so the camera
    // looks from 0.6 higher than the models' base point.
    models->GetTransform().SetLocalPosition({ 0.0f, -0.3f, 0.0f });

    GameObject* speakerObject = GameObject::Create("AudioSpeaker");
    auto* speaker = speakerObject->AddComponent<AudioSpeaker>();
    // The audio source shares the speaker's object, and the speaker is given a direct pointer to
    // it.
    speaker->asAudioSpeaker = speakerObject->AddComponent<AudioSource>();

    Canvas* canvas = UiFactory::CreateCanvas("Main");
    GameObject* root = &canvas->GetGameObject();
    root->AddComponent<MainController>();
    auto* app = root->AddComponent<AppController>();
    app->arCamera = arCamera;
    // Relies on BuildArCamera having put a CaptureCamera on this object; a lookup on the canvas or
    // the scene camera would not find it.
    app->RenderCamera = arCamera->GetGameObject().GetComponent<CaptureCamera>();
    app->AudioSpeaker = speaker;
    app->modelsContainer = models;

    BuildPanel(root);
    BuildFramingIndicator(root, arCamera);
}

} // namespace pagelift
