/*
 * Builds the theme choice screen and wires its controller. The visible parts come first, then the
 * controller gets pointers to the list, the dots, the notice and the instructions, and is switched
 * on last. After that the controller runs the screen; nothing here is kept.
 */
#include "src/scenes/SelectThemeScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/content/DownloadFileHandler.h"
#include "src/content/InstructionManager.h"
#include "src/content/ThemeScrollview.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/SelectThemeController.h"
#include "src/scenes/InstructionLayout.h"
#include "src/scenes/MenuIcons.h"
#include "src/scenes/SceneKit.h"
#include "src/scenes/ThemeListLayout.h"

namespace pagelift {

void SelectThemeScene::Build()
{
    Canvas* canvas = UiFactory::CreateCanvas("SelectTheme");
    GameObject* root = &canvas->GetGameObject();
    // Created without a parent, so it stands beside the canvas and not under it.
    GameObject::Create("DownloadFileHandler")->AddComponent<DownloadFileHandler>();

    Image* background = UiFactory::CreateImage("Background", root, {1920.0f, 1080.0f}, glm::vec4(1.0f), MenuIcons::Backdrop());
    SceneKit::RectOf(background->GetGameObject()).Stretch();
    Text* title = SceneKit::Phrase("Title", root, "Choose a theme", 72.0f, {1200.0f, 110.0f});
    SceneKit::Place(title->GetGameObject(), {0.5f, 1.0f}, {0.0f, -100.0f}, {1200.0f, 110.0f});

    // On the 1920 wide reference a width of 1760 leaves 80 free at each side.
    const ThemeListLayout::Parts list = ThemeListLayout::Build(root, {0.0f, -10.0f}, 1760.0f);

    GameObject* holder = GameObject::Create("SelectThemeController", root);
    // Kept inactive while its component is added and filled. If it were active already, the
    // controller could start with its pointers still unset.
    holder->SetActive(false);
    auto* controller = holder->AddComponent<SelectThemeController>();
    Button* back = SceneKit::IconButton("ButtonBack", root, MenuIcons::Round(MenuIcons::Glyph::Back, SceneKit::Slate, 128),
        120.0f, "Back");
    SceneKit::Place(back->GetGameObject(), {0.0f, 1.0f}, {130.0f, -110.0f}, {120.0f, 120.0f});
    // The lambda holds a raw pointer, so the button must not call it after the controller is gone.
    // Both objects hang under the same root.
    back->onClick.Add(controller, [controller] { controller->OnClickExit(); });

    controller->themeScrollview = list.scrollview;
    controller->displayPagingDot = list.dots;
    controller->emptyNotice = list.emptyNotice;
    // Drawn above everything else of the scene.
    controller->instructionManager = InstructionLayout::Build(root);
    holder->SetActive(true);
}

} // namespace pagelift
