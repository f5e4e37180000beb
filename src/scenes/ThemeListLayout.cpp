/*
 * Builds the theme list, its paging dots and the notice for an empty account, and returns pointers
 * to them for a scene's controller. Tiles and dots are not made by Build: it hands BuildTile and
 * BuildDot to the scroll view and the dot row as templates, to be called when there is something
 * to show. The pictures are function statics, drawn on first use and shared by all tiles or dots.
 */
#include "src/scenes/ThemeListLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/ThemeItem.h"
#include "src/content/ThemeScrollview.h"
#include "src/scenes/MenuIcons.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"
#include "src/ui/CentredRow.h"

namespace pagelift {

namespace {

// Must stay at least as tall as a tile, or the top padding worked out in Build turns negative.
constexpr float ListHeight = 600.0f;
constexpr glm::vec2 ThumbnailSize { 360.0f, 320.0f };

// Drawn at 200 by 270, half of the 400 by 540 tile in both directions, so scaling it up keeps the
// corners round.
const SpritePtr& Card()
{
    static const SpritePtr card = Pictures::Rounded({200, 270}, 24.0f, SceneKit::Paper);
    return card;
}

// Half of ThumbnailSize in both directions, 180 by 160 for 360 by 320, so it fills the thumbnail's
// box without distortion.
const SpritePtr& Placeholder()
{
    static const SpritePtr placeholder = Pictures::Rounded({180, 160}, 18.0f, {0.86f, 0.88f, 0.92f, 1.0f}, Pictures::Mark::Star);
    return placeholder;
}

} // namespace

ThemeItem* ThemeListLayout::BuildTile(GameObject* parent)
{
    Button* card = UiFactory::CreateButton("ThemeItem", parent, "", TileSize);
    GameObject* tile = &card->GetGameObject();
    // Wired while inactive, so the tile checks its parts when it is shown.
    tile->SetActive(false);
    tile->GetComponent<Image>()->sprite = Card();
    // The current theme's card cannot be pressed; it shows a light tint
    // rather than the faded look of a switched-off control.
    card->disabledTint = { 0.86f, 0.93f, 1.0f, 1.0f };
    // The button brings its own label, which is empty here; the theme's name gets a separate text
    // below.
    tile->FindChild("Text")->SetActive(false);

    Image* thumbnail = UiFactory::CreateImage("Thumbnail", tile, ThumbnailSize, glm::vec4(1.0f), Placeholder());
    // A picture of another shape than 360 by 320 is fitted into the box and not stretched to it.
    thumbnail->preserveAspect = true;
    // Lets a press on the picture reach the card behind it, which is the select button.
    thumbnail->raycastTarget = false;
    // Top to bottom: thumbnail, name, preview control.
    SceneKit::Place(thumbnail->GetGameObject(), {0.5f, 1.0f}, {0.0f, -30.0f}, ThumbnailSize);
    Text* name = SceneKit::Plain("Name", tile, "", 44.0f, {360.0f, 70.0f});
    name->wordWrap = false;
    // Offsets count down from the tile's top edge: the thumbnail takes 30 to 350 and the name 360
    // to 430. The preview button ends 24 above the bottom of the 540 tall tile, so it takes 440 to
    // 516.
    SceneKit::Place(name->GetGameObject(), {0.5f, 1.0f}, {0.0f, -360.0f}, {360.0f, 70.0f});

    // A radius of 42 on a side of 84 makes the square a full circle.
    static const SpritePtr tick = Pictures::Rounded({84, 84}, 42.0f, SceneKit::Leaf, Pictures::Mark::Check);
    Image* stick = UiFactory::CreateImage("Stick", tile, {84.0f, 84.0f}, glm::vec4(1.0f), tick);
    stick->raycastTarget = false;
    // Sticks out 10 past the card's top right corner, which fits in the 30 that the row leaves
    // above a tile.
    SceneKit::Place(stick->GetGameObject(), {1.0f, 1.0f}, {10.0f, 10.0f}, {84.0f, 84.0f});
    stick->GetGameObject().SetActive(false);

    Button* preview = SceneKit::TextButton("ButtonPreview", tile, "Preview", {260.0f, 76.0f}, SceneKit::Accent);
    SceneKit::Place(preview->GetGameObject(), {0.5f, 0.0f}, {0.0f, 24.0f}, {260.0f, 76.0f});
    preview->GetGameObject().SetActive(false);

    auto* item = tile->AddComponent<ThemeItem>();
    item->txtItemName = name;
    item->imgStick = &stick->GetGameObject();
    item->imgThumbnail = thumbnail;
    item->btnSelect = card;
    item->btnPreviewTheme = preview;
    card->onClick.Add(item, [item] { item->PressTheme(); });
    preview->onClick.Add(item, [item] { item->PreviewTheme(); });
    tile->SetActive(true);
    return item;
}

// A dot starts with the unselected picture and carries both, so a change of page only has to swap
// the sprite.
DotBehavior* ThemeListLayout::BuildDot(GameObject* parent)
{
    static const SpritePtr selected = Pictures::Rounded({28, 28}, 14.0f, SceneKit::Accent);
    static const SpritePtr unselected = Pictures::Rounded({28, 28}, 14.0f, {0.75f, 0.78f, 0.84f, 1.0f});
    Image* image = UiFactory::CreateImage("Dot", parent, {22.0f, 22.0f}, glm::vec4(1.0f), unselected);
    image->raycastTarget = false;
    auto* dot = image->GetGameObject().AddComponent<DotBehavior>();
    dot->Sprite_Select = selected;
    dot->Sprite_Unselect = unselected;
    return dot;
}

ThemeListLayout::Parts ThemeListLayout::Build(GameObject* parent, glm::vec2 centre, float width)
{
    ScrollRect* list = UiFactory::CreateScrollList("ThemeList", parent, UiFactory::ListLayout::Horizontal, {width, ListHeight});
    GameObject& view = list->GetGameObject();
    // Makes the list's own background fully transparent, so the scene's backdrop shows between the
    // tiles.
    view.GetComponent<Image>()->colour = glm::vec4(0.0f);
    SceneKit::Place(view, {0.5f, 0.5f}, centre, {width, ListHeight});
    auto* row = list->content->GetGameObject().GetComponent<HorizontalLayoutGroup>();
    row->spacing = 48.0f;
    row->controlHeight = false;
    // Centres the tiles vertically: (600 - 540) / 2 = 30 above them, and since the row does not
    // control their height they keep their 540 and leave 30 below.
    row->padding = { 24.0f, 24.0f, (ListHeight - TileSize.y) / 2.0f, 0.0f };
    list->content->GetGameObject().AddComponent<CentredRow>();

    auto* scrollview = view.AddComponent<ThemeScrollview>();
    scrollview->themeContainer = &list->content->GetGameObject();
    scrollview->themeTemplate = BuildTile;

    GameObject* dotRow = UiFactory::CreateElement("PagingDots", parent, {0.0f, 22.0f});
    // The dots sit 30 under the list's lower edge: 600 / 2 + 30 = 330 below its centre. The row
    // starts with no width and takes it from its dots through fitContent.
    SceneKit::Place(*dotRow, {0.5f, 0.5f}, centre - glm::vec2(0.0f, ListHeight / 2.0f + 30.0f), {0.0f, 22.0f});
    auto* dotLayout = dotRow->AddComponent<HorizontalLayoutGroup>();
    dotLayout->spacing = 14.0f;
    dotLayout->fitContent = true;
    dotLayout->controlHeight = false;
    auto* dots = dotRow->AddComponent<DisplayPagingDot>();
    dots->dotTemplate = BuildDot;

    Text* empty = SceneKit::Phrase("EmptyNotice", parent, "No themes to show.", 48.0f, {1200.0f, 100.0f});
    SceneKit::Place(empty->GetGameObject(), {0.5f, 0.5f}, centre, {1200.0f, 100.0f});
    // Shares the list's centre, so it must stay hidden as long as there are tiles.
    empty->GetGameObject().SetActive(false);
    return { scrollview, dots, &empty->GetGameObject() };
}

} // namespace pagelift
