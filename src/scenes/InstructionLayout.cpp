/*
 * Builds the instruction overlays from a fixed table, one hidden overlay per entry, and registers
 * their panels with one InstructionManager. The table's order is the order of the pages and of the
 * manager's panel list. The buttons hold no page logic of their own: they call the manager's
 * PressNext or PressSkip. A page added to the table gets its number, its buttons and its place in
 * the list without further changes.
 */
#include "src/scenes/InstructionLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/content/InstructionManager.h"
#include "src/scenes/MenuIcons.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"

#include <array>
#include <string>

namespace pagelift {

namespace {

// The badge is a function rather than a finished sprite, which lets the table be constexpr and
// puts off making the picture until its page is built.
struct Page {
    const char* title;
    const char* body;
    SpritePtr (*badge)();
};

SpritePtr ChooseBadge() { return MenuIcons::Round(MenuIcons::Glyph::Themes, SceneKit::Accent, 160); }
// A corner radius of 80 is half the 160 side, which rounds the square into a full circle.
SpritePtr ColourBadge() { return Pictures::Rounded({160, 160}, 80.0f, SceneKit::Sun, Pictures::Mark::Star); }
SpritePtr ScanBadge() { return MenuIcons::Round(MenuIcons::Glyph::Play, SceneKit::Leaf, 160); }

// The phrases are the keys of the translation tables.
constexpr std::array<Page, 3> Pages { {
    { "Welcome!", "Pick the theme of this device: tap a tile, then confirm. The tick marks the theme in use.",
        ChooseBadge },
    { "Colour your page",
        "Colour a printed page of the theme with crayons or felt pens. Stay inside the lines for the best result.",
        ColourBadge },
    { "Scan and send",
        "Press Start in the menu and hold the device over your page until your model appears on it. Press the send "
        "button to show your model on the big screen.",
        ScanBadge },
} };

// `index` must be below Pages.size(), as it is not checked. With three pages, index 2 is the last,
// since 2 + 1 == 3.
InstructionPanel* BuildPage(GameObject* parent, InstructionManager* manager, std::size_t index)
{
    const Page& page = Pages[index];
    const bool last = index + 1 == Pages.size();
    GameObject* veil = nullptr;
    // Overlay gives back the window and sets `veil`, which carries the panel and is the object
    // switched off here; the page's contents go into the window.
    GameObject* window = SceneKit::Overlay("Instruction" + std::to_string(index), parent, {1200.0f, 760.0f}, &veil);
    veil->SetActive(false);
    auto* panel = veil->AddComponent<InstructionPanel>();

    // Top to bottom: badge, title, text, page number, buttons.
    Image* badge = UiFactory::CreateImage("Badge", window, {140.0f, 140.0f}, glm::vec4(1.0f), page.badge());
    // The badge is decoration and must not take touches.
    badge->raycastTarget = false;
    // The top offsets grow by each item's height plus a gap of 15: 40 + 140 + 15 = 195 for the
    // title, 195 + 90 + 15 = 300 for the body. The body's 300 + 260 = 560 leaves 200 of the
    // window's 760, just what the page number needs with 150 + 50. Changing one height means
    // moving the items after it.
    SceneKit::Place(badge->GetGameObject(), {0.5f, 1.0f}, {0.0f, -40.0f}, {140.0f, 140.0f});
    Text* title = SceneKit::Phrase("Title", window, page.title, 60.0f, {1080.0f, 90.0f});
    SceneKit::Place(title->GetGameObject(), {0.5f, 1.0f}, {0.0f, -195.0f}, {1080.0f, 90.0f});
    Text* body = SceneKit::Phrase("Body", window, page.body, 40.0f, {1040.0f, 260.0f}, TextAnchor::UpperCenter);
    SceneKit::Place(body->GetGameObject(), {0.5f, 1.0f}, {0.0f, -300.0f}, {1040.0f, 260.0f});
    Text* count = SceneKit::Plain("PageNumber", window, std::to_string(index + 1) + " / " + std::to_string(Pages.size()),
        32.0f, {200.0f, 50.0f});
    count->colour = SceneKit::Slate;
    SceneKit::Place(count->GetGameObject(), {0.5f, 0.0f}, {0.0f, 150.0f}, {200.0f, 50.0f});

    // The last page has a single button, centred at 0. On the others the two stand at -220 and
    // 220, so with a width of 300 there are 440 - 300 = 140 between them.
    if (!last) {
        Button* skip = SceneKit::TextButton("ButtonSkip", window, "Skip", {300.0f, 96.0f}, SceneKit::Slate);
        SceneKit::Place(skip->GetGameObject(), {0.5f, 0.0f}, {-220.0f, 40.0f}, {300.0f, 96.0f});
        skip->onClick.Add(manager, [manager] { manager->PressSkip(); });
    }
    Button* next = SceneKit::TextButton(last ? "ButtonDone" : "ButtonNext", window, last ? "Got it" : "Next",
        {300.0f, 96.0f}, SceneKit::Leaf);
    SceneKit::Place(next->GetGameObject(), {0.5f, 0.0f}, {last ? 0.0f : 220.0f, 40.0f}, {300.0f, 96.0f});
    // The last page has no page after it: its button closes the pages.
    if (last)
        next->onClick.Add(manager, [manager] { manager->PressSkip(); });
    else
        next->onClick.Add(manager, [manager] { manager->PressNext(); });
    return panel;
}

} // namespace

InstructionManager* InstructionLayout::Build(GameObject* parent)
{
    GameObject* root = GameObject::Create("Instructions", parent);
    // The rect is added first so that there is one to stretch over the parent.
    root->AddComponent<RectTransform>();
    SceneKit::RectOf(*root).Stretch();
    // The manager has to exist before the pages, because their button handlers capture its
    // pointer.
    auto* manager = root->AddComponent<InstructionManager>();
    for (std::size_t i = 0; i < Pages.size(); ++i)
        manager->InstructionPanels.push_back(BuildPage(root, manager, i));
    return manager;
}

} // namespace pagelift
