#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiFactory.h"

#include <gtest/gtest.h>

namespace pagelift::test {

// A fresh engine on a manual clock with the null renderer, a 1920x1080
// screen, a canvas, an event system and a driver that works them.
class UiTest : public ::testing::Test {
protected:
    UiTest()
    {
        Input::Reset();
        canvas = UiFactory::CreateCanvas();
        events = UiFactory::CreateEventSystem();
    }

    ~UiTest() override { Input::Reset(); }

    GameObject* Root() { return &canvas->GetGameObject(); }

    // Places an element by the pivot at its centre, from the canvas's bottom-left.
    static void PlaceAt(GameObject* object, glm::vec2 centre, glm::vec2 size)
    {
        object->GetComponent<RectTransform>()->Place({0.0f, 0.0f}, {0.5f, 0.5f}, centre, size);
    }

    ManualClock clock;
    Engine engine { clock };
    NullRenderer renderer;
    Display display { engine, renderer, nullptr, 1920, 1080 };
    UiDriver driver { engine, &clock };
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

} // namespace pagelift::test
