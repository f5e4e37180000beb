/*
 * Drives a touch area with pointer events and measures how far the linked object turns. A test
 * pushes an event, runs a frame so that the input component and the rotating component handle it,
 * and then compares the yaw with its earlier value. The expected turn is pixels times 3 times the
 * frame time, in degrees, with a drag to the right turning negative.
 */
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "src/scan/GetVector2InputFromContainer.h"
#include "src/scan/RotateObjectToPreview.h"
#include "tests/app/ui/AppUiFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace pagelift::test {
namespace {

// A touch area and the object it turns, driven through the event system at
// 50 frames a second.
class DragToTurnTest : public AppUiTest {
protected:
    DragToTurnTest()
    {
        BootWithoutServer();
        Canvas* canvas = UiFactory::CreateCanvas("Model");
        Image* area = UiFactory::CreateImage("DragArea", &canvas->GetGameObject(), { 1200.0f, 800.0f }, glm::vec4(0.0f));
        input = area->GetGameObject().AddComponent<GetVector2InputFromContainer>();
        turner = GameObject::Create("ModelContainer")->AddComponent<RotateObjectToPreview>();
        turner->input = input;
        // One frame runs on the new objects before the area's screen centre is asked for.
        Frame();
        centre = *driver.ScreenCentre("DragArea");
    }

    void Frame() { Step(0.02); }
    void Push(PointerEvent::Type type, glm::vec2 at) { Input::Instance().PushPointer({ type, 0, at }); }
    float Yaw() const
    {
        // For a turn about the y axis alone, y is the sine and w the cosine of half the angle, so
        // doubling the arc tangent gives the angle. At -1.2 degrees y is about -0.0105.
        const glm::quat rotation = turner->GetTransform().LocalRotation();
        return glm::degrees(2.0f * std::atan2(rotation.y, rotation.w));
    }

    GetVector2InputFromContainer* input = nullptr;
    RotateObjectToPreview* turner = nullptr;
    glm::vec2 centre { 0.0f };
};

TEST_F(DragToTurnTest, HorizontalDragTurnsAndARestingOrLiftedFingerStops)
{
    Push(PointerEvent::Type::Down, centre);
    Frame();
    glm::vec2 at = centre;
    // Taken after the press has been handled, so the loop measures only the moves.
    float before = Yaw();
    for (int i = 0; i < 3; ++i) {
        at.x += 20.0f;
        Push(PointerEvent::Type::Move, at);
        Frame();
        EXPECT_NEAR(Yaw() - before, -1.2f, 1e-3f) << "20 px x 3 x 0.02 s, frame " << i;
        before = Yaw();
    }
    Frame();
    Frame();
    EXPECT_NEAR(Yaw(), before, 1e-4f) << "the finger rests: no turn";
    EXPECT_EQ(input->InputDelta(), glm::vec2(0.0f));

    // Continues from the last position, so x does not change and the event is purely vertical.
    at.y -= 40.0f;
    Push(PointerEvent::Type::Move, at);
    Frame();
    EXPECT_NEAR(Yaw(), before, 1e-4f) << "a vertical drag leaves it still";

    Push(PointerEvent::Type::Up, at);
    Frame();
    // Had the finger still counted as down, these 50 pixels would have turned the object by 3
    // degrees.
    Push(PointerEvent::Type::Move, at + glm::vec2(50.0f, 0.0f));
    Frame();
    EXPECT_NEAR(Yaw(), before, 1e-4f) << "lifted";

    // The link may be null; the component must then hold still through a drag that would otherwise
    // give 1.8 degrees.
    turner->input = nullptr;
    Push(PointerEvent::Type::Down, centre);
    Frame();
    Push(PointerEvent::Type::Move, centre + glm::vec2(30.0f, 0.0f));
    Frame();
    EXPECT_NEAR(Yaw(), before, 1e-4f) << "without an input nothing turns";
}

} // namespace
} // namespace pagelift::test
