/*
 * Builds the objects of the scene that shows one model and wires them to a ModelSceneController
 * that is switched on last. Build() makes the camera first, then a canvas whose children are added
 * from back to front, from the touch area to the empty notice. The helpers fill the controller's
 * fields or return parts for Build() to store, and the browse, send and corner buttons call the
 * controller's Press methods. Build() makes no sample card itself: the row gets BuildSampleItem as
 * a function to call.
 */
#include "src/scenes/ModelScene.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/content/BundleManager.h"
#include "src/diagnostics/ResizeableRect.h"
#include "src/scan/GetVector2InputFromContainer.h"
#include "src/scan/MainSampleTexture.h"
#include "src/scan/ModelSampleItem.h"
#include "src/scan/ModelSceneController.h"
#include "src/scan/RotateObjectToPreview.h"
#include "src/scan/ScrollSampleTexture.h"
#include "src/scenes/MenuIcons.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/MainController.h"
#include "src/ui/CentredRow.h"

namespace pagelift {

namespace {

using Glyph = MenuIcons::Glyph;

// The card's height is used up exactly: 12 units of margin, 174 of thumbnail, 56 of caption and 8
// below it make 250. A change to one of these needs a matching change in BuildSampleItem.
constexpr glm::vec2 CardSize { 270.0f, 250.0f };
constexpr glm::vec2 ThumbnailSize { 246.0f, 174.0f };
constexpr float RowHeight = 290.0f;
constexpr glm::vec2 RowPosition { 50.0f, 36.0f };
// The row ends at 50 + 1500 = 1550 on the 1920 reference. Send is 230 wide and 80 from the right
// edge, so it begins at 1610 and 60 units stay between them.
constexpr float RowWidth = 1500.0f;
constexpr glm::vec2 SendSize { 230.0f, 230.0f };
// Where the model stands: in the band between the header and the row.
constexpr glm::vec3 ModelPlace { 0.0f, -0.33f, 0.0f };
// The depth is counted from the controller's ContainerDepth, so a change to that constant moves
// the camera along with it.
constexpr glm::vec3 CameraPlace { 0.0f, 0.2f, ModelSceneController::ContainerDepth + 4.6f };

// The theme's menu picture behind the model, or the app's own backdrop.
TexturePtr Backdrop()
{
    // The first sprite whose name contains the word wins, and the match is case-sensitive. The
    // list is read once while the scene is built, so sprites that are added later do not change
    // the backdrop.
    for (const SpritePtr& picture : BundleManager::UISprites) {
        // Empty entries and sprites without a texture are passed over, so a match can't return a
        // null texture.
        if (picture && picture->texture && picture->name.find("backgroundmenu") != std::string::npos)
            return picture->texture;
    }
    return MenuIcons::Backdrop()->texture;
}

void BuildSceneCamera()
{
    GameObject* object = GameObject::Create("MainCamera");
    auto* camera = object->AddComponent<Camera>();
    camera->GetTransform().SetLocalPosition(CameraPlace);
    camera->fieldOfView = 35.0f;
    camera->backgroundColour = SceneKit::Sky;
    // The picture is given to the camera instead of an image on the canvas, so that it lies behind
    // the model.
    camera->background = Backdrop();
}

// The label starts empty and is returned to be stored as modelHeader. The plate hangs from the top
// edge and covers 44 to 164 units below it, clear of the touch area, which begins at 190.
Text* BuildHeader(GameObject* parent)
{
    // Static, so the picture is made on the first call and shared by later builds of the scene. It
    // has half the plate's size, so its corner radius of 28 pixels shows as 56 units.
    static const SpritePtr plate = Pictures::Rounded({ 450, 60 }, 28.0f, { 1.0f, 1.0f, 1.0f, 0.86f });
    Image* background = UiFactory::CreateImage("HeaderPlate", parent, { 900.0f, 120.0f }, glm::vec4(1.0f), plate);
    background->raycastTarget = false;
    SceneKit::Place(background->GetGameObject(), { 0.5f, 1.0f }, { 0.0f, -44.0f }, { 900.0f, 120.0f });
    Text* header = SceneKit::Plain("ModelHeader", &background->GetGameObject(), "", 72.0f, { 860.0f, 110.0f });
    header->wordWrap = false;
    return header;
}

// The anchor is also the pivot, so `position` is the distance from the corner of the screen to the
// nearest edges of the button, not to its centre: { 110, -90 } at the top left leaves 110 units at
// the side and 90 above.
Button* RoundButton(const std::string& name, GameObject* parent, Glyph glyph, glm::vec4 colour, float diameter,
    const std::string& phrase, glm::vec2 anchor, glm::vec2 position)
{
    Button* button = SceneKit::IconButton(name, parent, MenuIcons::Round(glyph, colour, int(diameter)), diameter, phrase);
    SceneKit::Place(button->GetGameObject(), anchor, position, { diameter, diameter });
    return button;
}

// A round arrow at the side of the model; the play glyph turned round
// points back.
Button* BrowseButton(const std::string& name, GameObject* root, bool back)
{
    constexpr float Diameter = 150.0f;
    Button* button = UiFactory::CreateButton(name, root, "", { Diameter, Diameter });
    GameObject& object = button->GetGameObject();
    object.GetComponent<Image>()->sprite = MenuIcons::Round(Glyph::Play, SceneKit::Accent, int(Diameter));
    // The lookup relies on CreateButton making a child named "Text" even for an empty caption.
    object.FindChild("Text")->SetActive(false);
    RectTransform& rect = SceneKit::RectOf(object);
    // The pivot is the button's middle, not the anchor as in SceneKit::Place, so the half turn
    // below spins the button on the spot instead of swinging it about its edge. With the centre
    // 170 from the side, the button covers 95 to 245 units.
    rect.Place({ back ? 0.0f : 1.0f, 0.5f }, { 0.5f, 0.5f }, { back ? 170.0f : -170.0f, 75.0f }, { Diameter, Diameter });
    if (back)
        rect.SetLocalEulerAngles({ 0.0f, 0.0f, 180.0f });
    return button;
}

// The touch area over the model that turns it, and the browse buttons at
// its sides (drawn after it, so they take their own touches).
GameObject* BuildModelArea(GameObject* root, ModelSceneController* controller)
{
    // Alpha 0 hides the area, but its raycastTarget is left alone, unlike that of the pictures
    // that must let touches through. Its centre is 70 above the middle, so it spans 190 to 750
    // units from the top; the sample row begins at 1080 - 326 = 754.
    Image* area = UiFactory::CreateImage("DragArea", root, { 1300.0f, 560.0f }, glm::vec4(0.0f));
    SceneKit::Place(area->GetGameObject(), { 0.5f, 0.5f }, { 0.0f, 70.0f }, { 1300.0f, 560.0f });
    auto* input = area->GetGameObject().AddComponent<GetVector2InputFromContainer>();

    // Both objects are created without a parent, so they stand in the 3D scene and not on the
    // canvas. Only the place object gets ModelPlace here; the controller is given both.
    GameObject* container = GameObject::Create("ModelContainer");
    container->AddComponent<RotateObjectToPreview>()->input = input;
    GameObject* place = GameObject::Create("ModelContainerPlacePosition");
    place->GetTransform().SetLocalPosition(ModelPlace);
    controller->modelContainer = container;
    controller->modelContainerPlacePosition = place;

    Button* previous = BrowseButton("ButtonPrevious", root, true);
    previous->onClick.Add(controller, [controller] { controller->PressPrevious(); });
    Button* next = BrowseButton("ButtonNext", root, false);
    next->onClick.Add(controller, [controller] { controller->PressNext(); });
    controller->buttonPrevious = &previous->GetGameObject();
    controller->buttonNext = &next->GetGameObject();
    return container;
}

// The header and the flat picture, on an element of their own that the
// scene hides when there is no model to head.
MainSampleTexture* BuildMainView(GameObject* root, GameObject* container)
{
    GameObject* holder = UiFactory::CreateElement("MainSample", root);
    // Fills the canvas, so that the header's top anchor means the top edge of the screen.
    SceneKit::RectOf(*holder).Stretch();
    auto* view = holder->AddComponent<MainSampleTexture>();
    view->modelHeader = BuildHeader(holder);
    view->modelContainer = container;
    // A flat picture of the texture for scene controls; the model shows it.
    Image* flat = UiFactory::CreateImage("ModelImage", holder, ThumbnailSize, glm::vec4(1.0f));
    flat->raycastTarget = false;
    flat->preserveAspect = true;
    flat->GetGameObject().SetActive(false);
    view->modelImage = flat;
    return view;
}

// Nests a scroll list in a plate: the band carries the background and the ScrollSampleTexture, and
// the list's content object is where the cards go. The list is 40 units narrower than the band and
// centred, which leaves 20 at each end.
ScrollSampleTexture* BuildSampleRow(GameObject* root)
{
    static const SpritePtr plate = Pictures::Rounded({ int(RowWidth / 2.0f), int(RowHeight / 2.0f) }, 28.0f, { 1.0f, 1.0f, 1.0f, 0.72f });
    Image* band = UiFactory::CreateImage("SampleRow", root, { RowWidth, RowHeight }, glm::vec4(1.0f), plate);
    SceneKit::RectOf(band->GetGameObject()).Place({ 0.0f, 0.0f }, { 0.0f, 0.0f }, RowPosition, { RowWidth, RowHeight });
    ScrollRect* list = UiFactory::CreateScrollList("SampleList", &band->GetGameObject(), UiFactory::ListLayout::Horizontal,
        { RowWidth - 40.0f, RowHeight });
    GameObject& view = list->GetGameObject();
    // The list's own image is made transparent so that the band's plate shows through.
    view.GetComponent<Image>()->colour = glm::vec4(0.0f);
    SceneKit::Place(view, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { RowWidth - 40.0f, RowHeight });
    GameObject& content = list->content->GetGameObject();
    // The lookup depends on the Horizontal layout asked for above.
    auto* row = content.GetComponent<HorizontalLayoutGroup>();
    row->spacing = 28.0f;
    row->controlHeight = false;
    // The cards keep their own height, so (290 - 250) / 2 = 20 units of padding centre them in the
    // row.
    row->padding = { 20.0f, 20.0f, (RowHeight - CardSize.y) / 2.0f, 0.0f };
    content.AddComponent<CentredRow>()->margin = 20.0f;

    band->GetGameObject().AddComponent<ResizeableRect>("Layout/Model");
    auto* scroll = band->GetGameObject().AddComponent<ScrollSampleTexture>();
    // Hands over the function, not a card, so the row can make cards as it needs them.
    scroll->modelSampleItem = ModelScene::BuildSampleItem;
    scroll->modelSampleContainer = &content;
    return scroll;
}

// The theme's send picture, as the scan scene shows it.
Button* BuildSend(GameObject* root, ModelSceneController* controller)
{
    // A full disc, since the radius is half the side. It is made even when the theme has a
    // picture, because the static is set up before the choice below.
    static const SpritePtr fallback = Pictures::Rounded({ 220, 220 }, 110.0f, SceneKit::Sun, Pictures::Mark::Check);
    Button* button = UiFactory::CreateButton("ButtonSend", root, "", SendSize);
    GameObject& object = button->GetGameObject();
    // Centres the button on the row: the gap is (290 - 230) / 2 = 30, so it starts at 36 + 30 = 66
    // and its middle is at 181, the same as the row's 36 + 145.
    const float gap = (RowHeight - SendSize.y) / 2.0f;
    SceneKit::RectOf(object).Place({ 1.0f, 0.0f }, { 1.0f, 0.0f }, { -80.0f, RowPosition.y + gap }, SendSize);
    // The button's own image takes the touches unseen, while the child picture with raycastTarget
    // off shows what to press.
    object.GetComponent<Image>()->colour = glm::vec4(0.0f);
    object.FindChild("Text")->SetActive(false);
    // The fallback serves both when there is no LoadingScene and when the theme has no send
    // picture.
    const ThemeImage* pictures = LoadingScene::Instance ? LoadingScene::Instance->themeImage.get() : nullptr;
    Image* picture = UiFactory::CreateImage("SendButton", &object, SendSize, glm::vec4(1.0f),
        pictures && pictures->Sprite_SendButton ? pictures->Sprite_SendButton : fallback);
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    SceneKit::RectOf(picture->GetGameObject()).Stretch();
    object.AddComponent<ResizeableRect>("Layout/Model");
    button->onClick.Add(controller, [controller] { controller->PressSend(); });
    return button;
}

// The two anchors mirror each other, so the same 110 and 90 units separate each button from its
// corner. The signs differ because offsets count to the right and up.
void BuildCorners(GameObject* root, ModelSceneController* controller)
{
    Button* back = RoundButton("ButtonBack", root, Glyph::Back, SceneKit::Slate, 120.0f, "Menu", { 0.0f, 1.0f }, { 110.0f, -90.0f });
    back->onClick.Add(controller, [controller] { controller->PressBack(); });
    Button* change = RoundButton("ButtonChange", root, Glyph::Eye, SceneKit::Leaf, 120.0f, "Scan", { 1.0f, 1.0f }, { -110.0f, -90.0f });
    change->onClick.Add(controller, [controller] { controller->PressChange(); });
}

// Starts hidden and is handed to the controller as emptyNotice. It lies over the touch area, but
// neither the plate nor its label takes touches, so it doesn't block dragging.
GameObject* BuildEmptyNotice(GameObject* root)
{
    static const SpritePtr plate = Pictures::Rounded({ 600, 110 }, 30.0f, { 1.0f, 1.0f, 1.0f, 0.86f });
    Image* background = UiFactory::CreateImage("EmptyNotice", root, { 1200.0f, 220.0f }, glm::vec4(1.0f), plate);
    background->raycastTarget = false;
    SceneKit::Place(background->GetGameObject(), { 0.5f, 0.5f }, { 0.0f, 60.0f }, { 1200.0f, 220.0f });
    SceneKit::Phrase("Text", &background->GetGameObject(), "This theme has no samples to show.", 56.0f, { 1120.0f, 200.0f });
    background->GetGameObject().SetActive(false);
    return &background->GetGameObject();
}

} // namespace

// The card comes back with an empty caption and no thumbnail picture; these are filled in through
// the fields of the returned item.
ModelSampleItem* ModelScene::BuildSampleItem(GameObject* parent)
{
    static const SpritePtr card = Pictures::Rounded({ int(CardSize.x / 2.0f), int(CardSize.y / 2.0f) }, 16.0f, SceneKit::Paper);
    Button* button = UiFactory::CreateButton("ModelSampleItem", parent, "", CardSize);
    GameObject& object = button->GetGameObject();
    Image* plate = object.GetComponent<Image>();
    plate->sprite = card;
    object.FindChild("Text")->SetActive(false);
    Image* thumbnail = UiFactory::CreateImage("Thumbnail", &object, ThumbnailSize, glm::vec4(1.0f));
    // Touches on the thumbnail must reach the button behind it.
    thumbnail->raycastTarget = false;
    thumbnail->preserveAspect = true;
    SceneKit::Place(thumbnail->GetGameObject(), { 0.5f, 1.0f }, { 0.0f, -12.0f }, ThumbnailSize);
    Text* caption = SceneKit::Plain("Caption", &object, "", 32.0f, { CardSize.x - 20.0f, 56.0f });
    caption->wordWrap = false;
    SceneKit::Place(caption->GetGameObject(), { 0.5f, 0.0f }, { 0.0f, 8.0f }, { CardSize.x - 20.0f, 56.0f });

    auto* item = object.AddComponent<ModelSampleItem>();
    item->sampleHeader = caption;
    item->sampleTexture = thumbnail;
    // The click goes to the item and not to the controller, so each card answers for itself.
    button->onClick.Add(item, [item] { item->PressOnItem(); });
    return item;
}

void ModelScene::Build()
{
    BuildSceneCamera();
    Canvas* canvas = UiFactory::CreateCanvas("Model");
    GameObject* root = &canvas->GetGameObject();
    root->AddComponent<MainController>();
    // Wired while inactive, so that it takes its parts when it comes alive.
    GameObject* holder = GameObject::Create("ModelSceneController", root);
    holder->SetActive(false);
    auto* controller = holder->AddComponent<ModelSceneController>();

    // The container made here is needed by BuildMainView, so this call must come first. The order
    // of the calls is also the drawing order, later parts over earlier ones.
    GameObject* container = BuildModelArea(root, controller);
    controller->mainSample = BuildMainView(root, container);
    controller->scrollSample = BuildSampleRow(root);
    controller->buttonSend = &BuildSend(root, controller)->GetGameObject();
    BuildCorners(root, controller);
    controller->emptyNotice = BuildEmptyNotice(root);
    // Stays last: switched on any earlier, the controller would wake with some of its fields not
    // yet set.
    holder->SetActive(true);
}

} // namespace pagelift
