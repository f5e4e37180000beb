/*
 * Fills the active scene with fixed content, so that the result can be compared with a stored
 * image. One generated picture serves both the textured quad in the 3D scene and the framed image
 * in the interface. The canvas holds a panel, and the other elements are placed by hand inside it.
 * ShowcaseTest finds controls by the names given here and relies on their starting values.
 */
#include "tests/engine/ui/Showcase.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"

#include <cmath>

namespace pagelift::test {

namespace {

// A picture made in memory and passed through the PNG codec, as a theme's
// pictures are.
TexturePtr Picture()
{
    // The picture is 4:3, the same shape as the 1.6x1.2 quad and the 360x270 image that show it.
    Bitmap bitmap(128, 96);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            // The sun is tested first, but it cannot meet the hill: it ends above y = 44, and the
            // hill's edge swings between 48 and 72.
            const bool sun = std::hypot(x - 92.0, y - 28.0) < 16.0;
            const bool hill = y > 60 + 12 * std::sin(x / 18.0);
            // The casts cannot overflow: in the last row, y = 95, red is 185 and green is 160 + 47
            // = 207.
            const Rgba8 sky {std::uint8_t(90 + y), std::uint8_t(160 + y / 2), 235, 255};
            bitmap.Set(x, y, sun ? Rgba8 {250, 210, 60, 255} : hill ? Rgba8 {70, 160, 80, 255} : sky);
        }
    }
    std::optional<Bitmap> decoded = ImageCodec::Decode(ImageCodec::EncodePng(bitmap));
    // Falls back to the bitmap as drawn when the codec gives nothing, so callers get a texture
    // either way.
    return std::make_shared<Texture>(decoded ? std::move(*decoded) : std::move(bitmap));
}

void BuildScene3D(const TexturePtr& picture)
{
    GameObject* cameraObject = GameObject::Create("Main Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->backgroundColour = {0.16f, 0.18f, 0.24f, 1.0f};
    cameraObject->GetTransform().SetLocalPosition({0.0f, 0.0f, 5.0f});

    GameObject* model = GameObject::Create("Quad");
    model->GetTransform().SetLocalPosition({2.2f, -0.6f, 0.0f});
    model->GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 10.0f});
    auto* renderer = model->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Quad(1.6f, 1.2f);
    renderer->Material()->SetMainTexture(picture);
    renderer->Material()->cull = CullMode::None;
}

void BuildList(GameObject* panel)
{
    ScrollRect* list = UiFactory::CreateScrollList("Themes", panel, UiFactory::ListLayout::Horizontal, {760, 170});
    list->GetGameObject().GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40}, {760, 170});
    // This lookup by type goes with ListLayout::Horizontal above; the two must change together.
    auto* group = list->content->GetGameObject().GetComponent<HorizontalLayoutGroup>();
    group->spacing = 16;
    group->padding = {16, 16, 16, 16};
    const glm::vec4 colours[] = {{0.93f, 0.42f, 0.36f, 1}, {0.98f, 0.73f, 0.27f, 1}, {0.45f, 0.78f, 0.42f, 1},
        {0.33f, 0.62f, 0.91f, 1}, {0.62f, 0.47f, 0.86f, 1}, {0.9f, 0.5f, 0.7f, 1}};
    const char* names[] = {"Biển", "Rừng", "Đồng quê", "Thành phố", "Vũ trụ", "Lễ hội"};
    // Six tiles of 170, five gaps of 16 and 16 of padding at both ends ask for 1020 + 80 + 32 =
    // 1132, more than the list's 760, so there is something to scroll. The count must match both
    // arrays.
    for (int i = 0; i < 6; ++i) {
        Button* tile = UiFactory::CreateButton("Tile" + std::to_string(i), &list->content->GetGameObject(), names[i],
            {170, 0});
        tile->targetGraphic->colour = colours[i];
        auto* label = tile->GetGameObject().FindChild("Text")->GetComponent<Text>();
        label->fontSize = 26;
        label->colour = {1, 1, 1, 1};
    }
}

} // namespace

void BuildShowcase()
{
    const TexturePtr picture = Picture();
    BuildScene3D(picture);
    UiFactory::CreateEventSystem();
    GameObject* root = &UiFactory::CreateCanvas()->GetGameObject();

    Image* panel = UiFactory::CreateImage("Panel", root, {840, 900}, {0.98f, 0.97f, 0.94f, 0.96f});
    panel->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 0.5f}, {0.0f, 0.5f}, {80, 0}, {840, 900});
    GameObject* p = &panel->GetGameObject();

    Image* photo = UiFactory::CreateImage("Picture", p, {360, 270}, glm::vec4(1.0f), Sprite::Create(picture, "landscape"));
    // Placed from the panel's top-left corner, with y negative downwards. The picture ends at x =
    // 400 and the column beside it runs from 430 to 810, inside the panel's 840.
    photo->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {40, -40}, {360, 270});

    Text* title = UiFactory::CreateText("Title", p, "Xin chào!", 56, {380, 80});
    title->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {430, -40}, {380, 80});
    Text* body = UiFactory::CreateText("Body", p,
        "Hãy tô màu bức tranh, rồi đưa máy ảnh vào trang giấy để thấy nó sống động trên màn hình lớn.", 30,
        {380, 200});
    body->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {430, -120}, {380, 200});

    Button* start = UiFactory::CreateButton("Start", p, "Bắt đầu quét", {360, 90});
    start->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {40, -350}, {360, 90});
    start->targetGraphic->colour = {0.2f, 0.55f, 0.95f, 1.0f};
    start->GetGameObject().FindChild("Text")->GetComponent<Text>()->colour = {1, 1, 1, 1};

    Toggle* music = UiFactory::CreateToggle("Music", p, "Nhạc nền", {360, 60});
    music->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {430, -365}, {360, 60});
    // Starts on, because a test clicks this toggle and expects its check to go.
    music->SetIsOnWithoutNotify(true);

    Slider* volume = UiFactory::CreateSlider("Volume", p, {760, 36});
    volume->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {40, -480}, {760, 36});
    volume->SetValueWithoutNotify(0.6f);

    InputField* code = UiFactory::CreateInputField("Code", p, "Mã thiết bị", {760, 80});
    code->GetGameObject().GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {40, -560}, {760, 80});
    code->SetText("PHÒNG 12  ");

    // The list is placed from the bottom edge instead: its top is 40 + 170 = 210 up, or 690 down
    // in a panel of 900, below the text field that ends at 640.
    BuildList(p);
}

} // namespace pagelift::test
