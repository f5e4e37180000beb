/*
 * Puts the menu together around one PanelMenu, which the start button and the three lower buttons
 * call directly. Build creates the canvas and the download handler, lets BuildPanel lay out
 * everything visible, and then gives MenuController the panel and the device line. The volume and
 * theme overlays are added after the ordinary controls so that they cover them when shown. The
 * theme card is made long before the settings panel it opens, so its button is carried along and
 * wired near the end.
 */
#include "src/scenes/MenuScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/content/DownloadFileHandler.h"
#include "src/diagnostics/ResizeableRect.h"
#include "src/content/ThemeScrollview.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/PanelSetting.h"
#include "src/scenes/LanguagePickerLayout.h"
#include "src/scenes/MenuIcons.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"
#include "src/scenes/ThemeListLayout.h"
#include "src/scenes/VolumePanelLayout.h"
#include "src/shell/DisplayUserInfo.h"
#include "src/shell/MenuController.h"
#include "src/shell/PanelMenu.h"
#include "src/ui/VolumeConfigPanel.h"

namespace pagelift {

namespace {

using Glyph = MenuIcons::Glyph;

// The card at the top left that names the theme in use, with the button
// that opens the theme settings panel.
Text* BuildThemeCard(GameObject* panel, GameObject*& changeButton)
{
    static const SpritePtr card = Pictures::Rounded({460, 80}, 30.0f, {1.0f, 1.0f, 1.0f, 0.88f});
    Image* background = UiFactory::CreateImage("ThemeCard", panel, {920.0f, 160.0f}, glm::vec4(1.0f), card);
    GameObject& object = background->GetGameObject();
    SceneKit::RectOf(object).Place({0.0f, 1.0f}, {0.0f, 1.0f}, {50.0f, -40.0f}, {920.0f, 160.0f});
    Text* caption = SceneKit::Phrase("CurrentThemeCaption", &object, "Current theme", 30.0f, {560.0f, 44.0f},
        TextAnchor::MiddleLeft);
    caption->colour = SceneKit::Slate;
    SceneKit::Place(caption->GetGameObject(), {0.0f, 1.0f}, {44.0f, -22.0f}, {560.0f, 44.0f});
    Text* name = SceneKit::Plain("ThemeName", &object, "", 52.0f, {560.0f, 70.0f}, TextAnchor::MiddleLeft);
    // Keeps a long theme name on one line, since the box is only 70 units high for text of size
    // 52.
    name->wordWrap = false;
    SceneKit::Place(name->GetGameObject(), {0.0f, 1.0f}, {44.0f, -68.0f}, {560.0f, 70.0f});
    Button* change = SceneKit::TextButton("ButtonChangeTheme", &object, "Change theme", {280.0f, 84.0f}, SceneKit::Accent);
    SceneKit::Place(change->GetGameObject(), {1.0f, 0.5f}, {-30.0f, 0.0f}, {280.0f, 84.0f});
    // Handed back without a click handler, because the panel it opens does not exist yet;
    // BuildPanel adds the handler later.
    changeButton = &change->GetGameObject();
    return name;
}

// The theme settings panel: the account's themes over the menu, hidden
// until the theme card's button opens it.
PanelSetting* BuildSettingPanel(GameObject* parent, PanelMenu* menu)
{
    // Overlay returns the inner window and writes the object around it to veil. Content goes into
    // the window, while hiding and showing is done on the veil so that both change together.
    GameObject* veil = nullptr;
    GameObject* window = SceneKit::Overlay("PanelSetting", parent, {1840.0f, 960.0f}, &veil);
    veil->SetActive(false);
    Text* title = SceneKit::Phrase("Title", window, "Change theme", 60.0f, {1200.0f, 90.0f});
    SceneKit::Place(title->GetGameObject(), {0.5f, 1.0f}, {0.0f, -70.0f}, {1200.0f, 90.0f});
    const ThemeListLayout::Parts list = ThemeListLayout::Build(window, {0.0f, -20.0f}, 1720.0f);

    // Sits on the veil, so activating this component's game object reveals the whole overlay.
    auto* panel = veil->AddComponent<PanelSetting>();
    // The scroll view, the dots and the empty notice come from the same ThemeListLayout::Build
    // call and so belong to one list.
    panel->themeScrollview = list.scrollview;
    panel->displayPagingDot = list.dots;
    panel->panelMenu = menu;
    panel->emptyNotice = list.emptyNotice;
    Button* close = SceneKit::IconButton("ButtonCloseSetting", window,
        Pictures::Rounded({120, 120}, 60.0f, SceneKit::Slate, Pictures::Mark::Cross), 110.0f, "Back");
    SceneKit::Place(close->GetGameObject(), {1.0f, 1.0f}, {-110.0f, -90.0f}, {110.0f, 110.0f});
    close->onClick.Add(panel, [panel] { panel->OnClickExit(); });
    return panel;
}

} // namespace

// Adds PanelMenu to the root first, because the handlers below capture it, and fills its fields as
// the widgets appear. The result is the component, not the root object.
PanelMenu* MenuScene::BuildPanel(GameObject* parent)
{
    GameObject* root = UiFactory::CreateElement("PanelMenu", parent);
    SceneKit::RectOf(*root).Stretch();
    auto* panel = root->AddComponent<PanelMenu>();

    Image* background = UiFactory::CreateImage("BackgroundMenu", root, {1920.0f, 1080.0f}, glm::vec4(1.0f),
        MenuIcons::Backdrop());
    SceneKit::RectOf(background->GetGameObject()).Stretch();
    panel->backgroundMenu = background;
    GameObject* changeTheme = nullptr;
    panel->txtThemeName = BuildThemeCard(root, changeTheme);

    Button* play = SceneKit::IconButton("PlayButton", root, MenuIcons::Round(Glyph::Play, SceneKit::Sun, 340), 340.0f, "Start");
    SceneKit::Place(play->GetGameObject(), {0.5f, 0.5f}, {0.0f, 80.0f}, {340.0f, 340.0f});
    // Depends on IconButton creating a child named Caption that holds a Text; neither lookup is
    // checked.
    Text* startCaption = play->GetGameObject().FindChild("Caption")->GetComponent<Text>();
    startCaption->fontSize = 56.0f;
    SceneKit::Place(startCaption->GetGameObject(), {0.5f, 0.0f}, {0.0f, -50.0f}, {500.0f, 80.0f});
    play->onClick.Add(panel, [panel] { panel->OnClickStart(); });
    // Gives the panel the button's image, so the picture can be reached without searching for it
    // by name.
    panel->playButton = play->GetGameObject().GetComponent<Image>();
    play->GetGameObject().AddComponent<ResizeableRect>("Layout/Menu");

    // One row for each lower button. The member function pointer lets a single loop wire buttons
    // that call different PanelMenu methods.
    struct Control {
        const char* name;
        Glyph glyph;
        glm::vec4 colour;
        const char* phrase;
        void (PanelMenu::*action)();
    };
    const Control controls[] = {
        { "ButtonThemes", Glyph::Themes, SceneKit::Accent, "Themes", &PanelMenu::OnClickSetting },
        { "ButtonInfo", Glyph::Info, SceneKit::Slate, "Information", &PanelMenu::OnClickInfo },
        { "ButtonSound", Glyph::Sound, SceneKit::Leaf, "Sound", &PanelMenu::OnClickSound },
    };
    // Steps through -340, 0 and 340, which centres exactly three buttons. A fourth row would land
    // at 680 and need a new starting value.
    float x = -340.0f;
    for (const Control& control : controls) {
        Button* button = SceneKit::IconButton(control.name, root, MenuIcons::Round(control.glyph, control.colour, 160), 150.0f,
            control.phrase);
        SceneKit::Place(button->GetGameObject(), {0.5f, 0.0f}, {x, 200.0f}, {150.0f, 150.0f});
        // Copies the action into the handler, because control refers to an array that is gone when
        // the button is pressed.
        button->onClick.Add(panel, [panel, action = control.action] { (panel->*action)(); });
        x += 340.0f;
    }

    // MenuScene::Build looks this object up by the name UserInfo, so the two strings must stay the
    // same. The text starts empty.
    Text* line = SceneKit::Plain("UserInfo", root, "", 24.0f, {1600.0f, 36.0f}, TextAnchor::MiddleLeft);
    line->colour = SceneKit::Ink;
    line->wordWrap = false;
    SceneKit::RectOf(line->GetGameObject()).Place({0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 20.0f}, {1600.0f, 36.0f});
    line->GetGameObject().AddComponent<DisplayUserInfo>();

    LanguagePickerLayout::Build(root, {-280.0f, -90.0f});
    // The panel stores the overlay's game object rather than its component, and the returned
    // pointer is used without a check.
    panel->pnlSettingVolume = &VolumePanelLayout::Build(root)->GetGameObject();
    PanelSetting* settings = BuildSettingPanel(root, panel);
    // The deferred wiring of the theme card's button. It shows the veil, which is the object that
    // carries PanelSetting.
    changeTheme->GetComponent<Button>()->onClick.Add(settings, [settings] { settings->GetGameObject().SetActive(true); });
    root->AddComponent<ResizeableRect>("Layout/Menu");
    return panel;
}

void MenuScene::Build()
{
    Canvas* canvas = UiFactory::CreateCanvas("Menu");
    GameObject* root = &canvas->GetGameObject();
    // Lives on an object of its own outside the canvas and is created before the menu panel.
    GameObject::Create("DownloadFileHandler")->AddComponent<DownloadFileHandler>();
    PanelMenu* panel = BuildPanel(root);
    auto* controller = root->AddComponent<MenuController>();
    controller->panelMenu = panel;
    // Works only after BuildPanel has added the line; the search covers all descendants because
    // the line sits under PanelMenu, not directly under the canvas.
    controller->userInfo = root->FindDescendant("UserInfo")->GetComponent<DisplayUserInfo>();
}

} // namespace pagelift
