#pragma once

#include "tests/app/ui/AppUiFixture.h"
#include "src/diagnostics/OverlayItems.h"

#include <gtest/gtest.h>

namespace pagelift::test {

// The app's screen with the diagnostics' immediate-mode items within reach:
// presses land where an item was drawn, as a mouse would.
class DiagnosticsTest : public AppUiTest {
protected:
    void ClickAt(glm::vec2 point)
    {
        Input& input = Input::Instance();
        input.PushPointer({ PointerEvent::Type::Down, 0, point });
        driver.Frames(1);
        input.PushPointer({ PointerEvent::Type::Up, 0, point });
        driver.Frames(1);
    }

    // Presses the item; false when it was not drawn in the last pass.
    bool ClickItem(const OverlayItems& items, std::string_view name)
    {
        const std::optional<glm::vec2> centre = items.Centre(name);
        if (!centre)
            return false;
        ClickAt(*centre);
        return true;
    }

    // Selects the box's text with a click (unless the box has the focus
    // already) and types over it in one frame.
    bool TypeInto(const OverlayItems& items, std::string_view name, std::string text)
    {
        if (!ClickItem(items, name))
            return false;
        Input::Instance().PushText(std::move(text));
        driver.Frames(1);
        return true;
    }
};

} // namespace pagelift::test
