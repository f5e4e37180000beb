#pragma once

#include "tests/app/AppFixture.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/platform/Input.h"
#include "src/scenes/PersistentLayout.h"
#include "src/scenes/SceneRegistry.h"
#include "src/shell/CheckingNetwork.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "src/ui/GenericModal.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"

#include <string>
#include <vector>

namespace pagelift::test {

// The app test world with a screen: the null renderer on a 1920x1080
// display and a driver that presses and steps time as a person would (a
// 30 fps frame each), on a network that reaches the loopback servers.
class AppUiTest : public AppTest {
protected:
    AppUiTest()
    {
        Application::SetReachabilityOverride(NetworkReachability::ViaLocalAreaNetwork);
    }

    // Registers the app's scenes and opens the first one, as the app does.
    void BootApp()
    {
        SceneRegistry::RegisterAll(engine);
        engine.LoadScene("Preload");
        driver.Frames(1);
    }

    // The persistent objects in a first scene of their own, with the
    // start-up controller switched off so it makes no server request; the
    // later scenes are the app's.
    void BootWithoutServer()
    {
        SceneRegistry::RegisterAll(engine);
        engine.RegisterScene("Bare", [] {
            GameObject::Create("Preload")->AddComponent<Preload>()->SetEnabled(false);
            PersistentLayout::BuildLoader();
            PersistentLayout::BuildNetworkWatch();
        });
        engine.LoadScene("Bare");
        driver.Frames(1);
    }

    static GenericModal* NewestDialog()
    {
        const auto& open = ModalManager::OpenModals();
        return open.empty() ? nullptr : dynamic_cast<GenericModal*>(open.back());
    }

    static std::string TextOf(const Ref<Text>& text) { return text ? text->GetText() : std::string(); }

    static bool DialogShown(const std::string& title, const std::string& body)
    {
        const GenericModal* dialog = NewestDialog();
        return dialog && TextOf(dialog->m_Title) == title && TextOf(dialog->m_Body) == body;
    }

    // Waits for the dialog, then closes it with its first button as a visitor
    // does; true once it has gone.
    bool CloseOnceShown(const std::string& title, const std::string& body)
    {
        if (!RunUntil([&] { return DialogShown(title, body); }))
            return false;
        Ref<GameObject> dialog = &NewestDialog()->GetGameObject();
        return driver.Click(NewestDialog()->m_Buttons[0]->GetGameObject().Name()) && RunUntil([&] { return !dialog; });
    }

    // The slots that show, with their caption (empty when hidden).
    struct ShownButton {
        std::string name;
        std::string caption;
        bool operator==(const ShownButton&) const = default;
    };
    static std::vector<ShownButton> ShownButtons(const GenericModal& dialog)
    {
        std::vector<ShownButton> shown;
        for (const auto& slot : dialog.m_Buttons) {
            GameObject& object = slot->GetGameObject();
            if (!object.ActiveSelf())
                continue;
            GameObject* caption = object.FindChild("Text");
            const bool captionShown = caption && caption->ActiveSelf();
            shown.push_back({ object.Name(), captionShown ? caption->GetComponent<Text>()->GetText() : std::string() });
        }
        return shown;
    }

    NullRenderer renderer;
    Display display { engine, renderer, nullptr, 1920, 1080 };
    UiDriver driver { engine, &clock, 1.0 / 30.0 };
};

} // namespace pagelift::test
