/*
 * Holds the builders for the two dialogs and a database that pairs each name with its builder
 * function. Both builders follow one pattern: Veil makes the full-screen root with an Animator, a
 * window goes on it, and the modal component is added to the root. The component then receives its
 * texts, the animator and the very clips that the animator plays. Texts start empty, and the root
 * object is returned.
 */
#include "src/scenes/ModalTemplates.h"

#include "engine/core/GameObject.h"
#include "src/diagnostics/ResizeableRect.h"
#include "src/scenes/Pictures.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "src/ui/GenericModal.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "src/ui/LoadingModal.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace pagelift {

namespace {

const glm::vec4 Ink { 0.16f, 0.18f, 0.24f, 1.0f };

// Assumes a RectTransform is present, as the result is dereferenced unchecked.
RectTransform& RectOf(GameObject& object)
{
    return *object.GetComponent<RectTransform>();
}

// A full-screen veil that takes every touch behind the dialog, and the
// dialog's animator on it.
GameObject* Veil(const std::string& name, GameObject* parent, AnimationClipPtr show, AnimationClipPtr close)
{
    Image* veil = UiFactory::CreateImage(name, parent, {1920.0f, 1080.0f}, {0.0f, 0.0f, 0.0f, 0.55f});
    GameObject* root = &veil->GetGameObject();
    RectOf(*root).Stretch();
    auto* animator = root->AddComponent<Animator>();
    // The clip parameters are copies, so moving them leaves the builder's own pointers intact for
    // m_Clip_Show and m_Clip_Close.
    animator->AddState("Show", std::move(show));
    animator->AddState("Close", std::move(close));
    return root;
}

// Makes an empty centred text hung from the parent's top centre. The position is therefore an
// offset from there, with negative y leading down.
Text* Label(const std::string& name, GameObject* parent, float fontSize, glm::vec2 position, glm::vec2 size)
{
    Text* text = UiFactory::CreateText(name, parent, "", fontSize, size);
    text->colour = Ink;
    text->alignment = TextAnchor::MiddleCenter;
    RectOf(text->GetGameObject()).Place({0.5f, 1.0f}, {0.5f, 1.0f}, position, size);
    return text;
}

// Pairs each button colour with its picture. The list is built on the first call and then reused.
// Icon buttons are 120 squares with radius 60, so full discs; text buttons are 320 x 96 with
// radius 48, so pills with round ends.
const std::vector<GenericModal::ButtonBackground>& Backgrounds()
{
    using Mark = Pictures::Mark;
    static const std::vector<GenericModal::ButtonBackground> backgrounds {
        { ButtonColor::Yes, Pictures::Rounded({120, 120}, 60.0f, {0.18f, 0.68f, 0.36f, 1.0f}, Mark::Check) },
        { ButtonColor::No, Pictures::Rounded({120, 120}, 60.0f, {0.86f, 0.27f, 0.25f, 1.0f}, Mark::Cross) },
        { ButtonColor::Close, Pictures::Rounded({120, 120}, 60.0f, {0.45f, 0.48f, 0.55f, 1.0f}, Mark::Cross) },
        { ButtonColor::TextYes, Pictures::Rounded({320, 96}, 48.0f, {0.18f, 0.55f, 0.86f, 1.0f}) },
        { ButtonColor::TextNo, Pictures::Rounded({320, 96}, 48.0f, {0.62f, 0.64f, 0.70f, 1.0f}) },
        { ButtonColor::Success, Pictures::Rounded({120, 120}, 60.0f, {0.96f, 0.66f, 0.12f, 1.0f}, Mark::Star) },
    };
    return backgrounds;
}

} // namespace

ModalDatabase ModalTemplates::Database()
{
    ModalDatabase database;
    // Stores the function itself, so no dialog is built until someone calls the entry with a
    // parent.
    database.m_ModalData.push_back({ "Default", BuildGeneric });
    database.m_ModalData.push_back({ "Loading", BuildLoading });
    return database;
}

// Builds the dialog with a title, a body and up to two buttons. The layout is counted in a window
// 560 high, so changing one height means checking the others.
GameObject* ModalTemplates::BuildGeneric(GameObject* parent)
{
    auto show = AnimationClip::PopIn();
    auto close = AnimationClip::PopOut();
    GameObject* root = Veil("GenericModal", parent, show, close);
    const glm::vec2 windowSize { 960.0f, 560.0f };
    static const SpritePtr panel = Pictures::Rounded({480, 280}, 36.0f, {0.98f, 0.98f, 0.97f, 1.0f});
    GameObject* window = &UiFactory::CreateImage("Window", root, windowSize, glm::vec4(1.0f), panel)->GetGameObject();
    window->AddComponent<ResizeableRect>("Layout/GenericModal");

    auto* modal = root->AddComponent<GenericModal>();
    modal->m_Title = Label("Title", window, 52.0f, {0.0f, -40.0f}, {860.0f, 80.0f});
    // The body runs from 140 to 380 below the window's top. The button row starts at 560 - 50 -
    // 130 = 380, so the two just meet.
    modal->m_Body = Label("Body", window, 38.0f, {0.0f, -140.0f}, {860.0f, 240.0f});
    // This is the animator that Veil added, which already knows the Show and Close states.
    modal->m_Animator = root->GetComponent<Animator>();
    modal->m_Clip_Show = show;
    modal->m_Clip_Close = close;
    modal->m_ButtonBackgrounds = Backgrounds();

    // The row grows to its visible buttons and stays centred.
    GameObject* row = UiFactory::CreateElement("Buttons", window, {0.0f, 130.0f});
    // The width starts at 0 because fitContent supplies it; placing the row by its bottom centre
    // lets it grow evenly to both sides.
    RectOf(*row).Place({0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 50.0f}, {0.0f, 130.0f});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 60.0f;
    layout->fitContent = true;
    layout->controlHeight = false;
    // Both slots are made in advance, and m_Buttons keeps them in row order. The modal has to
    // exist by now, since the slot size is read from it.
    for (int i = 0; i < 2; ++i) {
        Button* slot = UiFactory::CreateButton("Button" + std::to_string(i), row, "", modal->iconButtonSize);
        // A white tint leaves the colours of the background pictures unchanged.
        slot->GetGameObject().GetComponent<Image>()->colour = glm::vec4(1.0f);
        slot->GetGameObject().FindChild("Text")->GetComponent<Text>()->colour = glm::vec4(1.0f);
        modal->m_Buttons.push_back(slot);
    }
    return root;
}

// The same structure without buttons, so nothing built here lets the user dismiss it. The spinner
// spans 40 to 136 from the window's top and the body 160 to 280, which leaves 40 units free at the
// bottom of the 320 high window.
GameObject* ModalTemplates::BuildLoading(GameObject* parent)
{
    auto show = AnimationClip::PopIn();
    auto close = AnimationClip::PopOut();
    GameObject* root = Veil("LoadingModal", parent, show, close);
    static const SpritePtr panel = Pictures::Rounded({360, 160}, 30.0f, {0.98f, 0.98f, 0.97f, 1.0f});
    GameObject* window = &UiFactory::CreateImage("Window", root, {720.0f, 320.0f}, glm::vec4(1.0f), panel)->GetGameObject();
    window->AddComponent<ResizeableRect>("Layout/LoadingModal");
    static const SpritePtr spinner = Pictures::Rounded({96, 96}, 48.0f, {0.18f, 0.55f, 0.86f, 1.0f}, Pictures::Mark::Star);
    Image* icon = UiFactory::CreateImage("Spinner", window, {96.0f, 96.0f}, glm::vec4(1.0f), spinner);
    RectOf(icon->GetGameObject()).Place({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f}, {96.0f, 96.0f});

    auto* modal = root->AddComponent<LoadingModal>();
    modal->m_Body = Label("Body", window, 40.0f, {0.0f, -160.0f}, {660.0f, 120.0f});
    modal->m_Animator = root->GetComponent<Animator>();
    // The modal and the animator share these clips, so both refer to the same animation.
    modal->m_Clip_Show = show;
    modal->m_Clip_Close = close;
    return root;
}

} // namespace pagelift
