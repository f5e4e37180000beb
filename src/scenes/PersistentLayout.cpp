/*
 * Builds the objects of the first scene: a splash that goes with it, and the start-up controller,
 * loader canvas, network watcher, diagnostics and socket object that outlive it. Preload and
 * LoadingScene can turn down a second copy of themselves, so each is compared with its Instance
 * right after it is added, and the parts are hung only on the copy that was kept. The loader
 * receives its panel, dialogs, icon and logout callback through its fields.
 */
#include "src/scenes/PersistentLayout.h"

#include "engine/core/GameObject.h"
#include "src/diagnostics/DebugOnGUI.h"
#include "src/diagnostics/ResizeableRect.h"
#include "src/scenes/ModalTemplates.h"
#include "src/scenes/Pictures.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/shell/CheckingNetwork.h"
#include "src/shell/Forever.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "engine/audio/AudioSource.h"
#include "src/ui/BackgroundMusic.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "src/ui/ModalManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace pagelift {

namespace {

// Drawn above every scene's own canvases.
constexpr int LoaderSortOrder = 100;

// For objects that have a RectTransform, as those from UiFactory do; the result is dereferenced
// without a check.
RectTransform& RectOf(GameObject& object)
{
    return *object.GetComponent<RectTransform>();
}

// Returns the panel's animator, which the loader keeps as panelLoading. The fades act on the
// panel's own object: Show takes alpha from 0 to 1 in 0.2 seconds, Hide from 1 to 0 in 0.3.
Animator* BuildLoadingPanel(GameObject* canvas)
{
    // The same dark colour as the splash background, so going from one to the other shows no
    // change of backdrop.
    Image* panel = UiFactory::CreateImage("PanelLoading", canvas, {1920.0f, 1080.0f}, {0.09f, 0.11f, 0.16f, 1.0f});
    GameObject& object = panel->GetGameObject();
    RectOf(object).Stretch();
    static const SpritePtr badge = Pictures::Rounded({128, 128}, 64.0f, {0.96f, 0.66f, 0.12f, 1.0f}, Pictures::Mark::Star);
    Image* icon = UiFactory::CreateImage("LoadingIcon", &object, {160.0f, 160.0f}, glm::vec4(1.0f), badge);
    RectOf(icon->GetGameObject()).anchoredPosition = {0.0f, 60.0f};
    Text* label = UiFactory::CreateText("LoadingText", &object, "Loading…", 44.0f, {800.0f, 80.0f});
    label->alignment = TextAnchor::MiddleCenter;
    label->colour = glm::vec4(1.0f);
    // The icon's lower edge is at 60 - 80 = -20 and the label's upper edge at -90 + 40 = -50,
    // which leaves 30 units between them.
    RectOf(label->GetGameObject()).anchoredPosition = {0.0f, -90.0f};

    auto* animator = object.AddComponent<Animator>();
    auto show = std::make_shared<AnimationClip>();
    show->name = LoadingScene::Show;
    show->length = 0.2f;
    show->alpha = AnimationClip::Channel<float> { 0.0f, 1.0f };
    auto hide = std::make_shared<AnimationClip>();
    hide->name = LoadingScene::Hide;
    hide->length = 0.3f;
    hide->alpha = AnimationClip::Channel<float> { 1.0f, 0.0f };
    // The states go by the same LoadingScene constants as the clips, so a constant is all that is
    // needed to ask for a fade.
    animator->AddState(LoadingScene::Show, show);
    animator->AddState(LoadingScene::Hide, hide);
    object.AddComponent<ResizeableRect>("Layout");
    // Must start hidden: the panel is opaque, and at this canvas's sort order it would cover every
    // scene.
    object.SetActive(false);
    return animator;
}

// Sits 32 units in from the top right corner, so it spans 1792 to 1888 across on the reference. It
// takes no touches, which keeps scene buttons under it usable, and it starts hidden.
GameObject* BuildNetworkIcon(GameObject* canvas)
{
    static const SpritePtr picture = Pictures::Rounded({96, 96}, 24.0f, {0.86f, 0.27f, 0.25f, 1.0f}, Pictures::Mark::NoSignal);
    Image* icon = UiFactory::CreateImage("NetworkIcon", canvas, {96.0f, 96.0f}, glm::vec4(1.0f), picture);
    icon->raycastTarget = false;
    RectOf(icon->GetGameObject()).Place({1.0f, 1.0f}, {1.0f, 1.0f}, {-32.0f, -32.0f}, {96.0f, 96.0f});
    icon->GetGameObject().SetActive(false);
    return &icon->GetGameObject();
}

// The first scene's own picture while the configuration is read; it goes
// with the scene.
void BuildSplash()
{
    Canvas* canvas = UiFactory::CreateCanvas("Splash");
    GameObject* root = &canvas->GetGameObject();
    Image* background = UiFactory::CreateImage("Background", root, {1920.0f, 1080.0f}, {0.09f, 0.11f, 0.16f, 1.0f});
    RectOf(background->GetGameObject()).Stretch();
    Text* title = UiFactory::CreateText("Title", root, "pagelift", 120.0f, {1200.0f, 200.0f});
    title->alignment = TextAnchor::MiddleCenter;
    title->colour = {0.96f, 0.66f, 0.12f, 1.0f};
}

} // namespace

void PersistentLayout::Build()
{
    BuildSplash();
    auto* preload = GameObject::Create("Preload")->AddComponent<Preload>();
    // A second copy (the Preload scene opened again) has already gone.
    if (Preload::Instance == preload)
        BuildBackgroundMusic(*preload);
    BuildLoader();
    BuildNetworkWatch();
    BuildDiagnostics();
    GameObject::Create("SocketController")->AddComponent<SocketController>();
}

// The music player under the start-up controller, so it survives every
// scene load with it; the theme's music loops. It is wired while inactive
// so that it reads the stored volume when it first wakes.
void PersistentLayout::BuildBackgroundMusic(Preload& preload)
{
    GameObject* player = GameObject::Create("BackgroundMusic", &preload.GetGameObject());
    player->SetActive(false);
    auto* source = player->AddComponent<AudioSource>();
    source->SetLoop(true);
    auto* music = player->AddComponent<BackgroundMusic>();
    music->asBackgroundMusic = source;
    // The player is a child of Preload's object, so this pointer stays good as long as Preload
    // lives.
    preload.bgMusic = music;
    player->SetActive(true);
}

void PersistentLayout::BuildLoader()
{
    Canvas* canvas = UiFactory::CreateCanvas("LoadingScene");
    canvas->sortOrder = LoaderSortOrder;
    GameObject* root = &canvas->GetGameObject();
    auto* loader = root->AddComponent<LoadingScene>();
    // A second copy (the Preload scene opened again) has already gone.
    if (LoadingScene::Instance == loader) {
        // Added inside the check, so that a copy that was turned down brings no second
        // EventSystem.
        root->AddComponent<EventSystem>();
        loader->panelLoading = BuildLoadingPanel(root);
        // Created after the loading panel and before the network icon, so dialogs are drawn over
        // the panel and the icon over both.
        GameObject* dialogs = UiFactory::CreateElement("ModalManager", root);
        RectOf(*dialogs).Stretch();
        auto* manager = dialogs->AddComponent<ModalManager>();
        manager->m_ModalDatabase = ModalTemplates::Database();
        loader->modalManager = manager;
        loader->NetworkIcon = BuildNetworkIcon(root);
        // ApiController is looked up when the callback runs, not here, so the loader can be built
        // without it.
        loader->logoutDevice = [] { ApiController::Instance().LogoutDevice(); };
    }
}

void PersistentLayout::BuildDiagnostics()
{
    GameObject* diagnostics = GameObject::Create("Diagnostics");
    diagnostics->AddComponent<Forever>();
    diagnostics->AddComponent<DebugOnGUI>();
}

// Makes the watcher alone; the icon for a lost network belongs to the loader's canvas, as
// NetworkIcon.
void PersistentLayout::BuildNetworkWatch()
{
    GameObject::Create("CheckingNetwork")->AddComponent<CheckingNetwork>();
}

} // namespace pagelift
