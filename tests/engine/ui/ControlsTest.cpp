/*
 * Drives the stock controls as a user would, with clicks, drags, keys, typed text and the wheel,
 * and checks their values and the events they send. Controls are built by UiFactory, placed by
 * their centre at known coordinates, and fed input through the driver or straight into Input.
 * Queued input is handled when a frame runs, so a frame follows each push before the result is
 * read. Many expected numbers come from the sizes given here, so changing a size means working
 * them out again.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace pagelift {
namespace {

using test::UiTest;

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsCheck)
{
    Toggle* toggle = UiFactory::CreateToggle("Sound", Root(), "Sound", {300, 60});
    PlaceAt(&toggle->GetGameObject(), {500, 500}, {300, 60});
    std::vector<bool> seen;
    toggle->onValueChanged.Add(this, [&](bool on) { seen.push_back(on); });

    ASSERT_TRUE(driver.Click("Sound"));
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->checkGraphic->Enabled());
    ASSERT_TRUE(driver.Click("Label")) << "the label is part of the control";
    EXPECT_FALSE(toggle->IsOn());
    driver.Frames(1);
    EXPECT_FALSE(toggle->checkGraphic->Enabled());
    // Setting the value this way sends no event, so the list below holds just the two clicks.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(seen, (std::vector<bool> {true, false}));
}

TEST_F(UiTest, SliderFollowsPressAndDragAcrossItsWidth)
{
    Slider* slider = UiFactory::CreateSlider("Volume", Root(), {400, 40});
    PlaceAt(&slider->GetGameObject(), {960, 540}, {400, 40});
    std::vector<float> seen;
    slider->onValueChanged.Add(this, [&](float v) { seen.push_back(v); });

    // The slider spans x 760..1160 on screen.
    driver.DragScreen({860, 540}, {1060, 540}, 4);
    // The value is the pointer's share of the width: (1060 - 760) / 400 = 0.75. The press at 860
    // had already given (860 - 760) / 400 = 0.25, the first event seen.
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.front(), 0.25f, 1e-4) << "the press itself sets the value";
    // The drag ends at x 2000, far beyond the right edge at 1160, and the value stops at the
    // maximum.
    driver.DragScreen({1100, 540}, {2000, 540}, 2);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f) << "clamped at the end";
    // The fill is read after a further frame; its right anchor then stands at the value's share of
    // the range.
    driver.Frames(1);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.0f);

    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    seen.clear();
    // With whole numbers on, 3.4 becomes 3, a change from the earlier value of 1, and sends one
    // event. 3.2 becomes 3 as well, so the second call changes nothing.
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
    slider->SetValue(3.2f);
    EXPECT_EQ(seen.size(), 1u) << "no change, no event";
}

TEST_F(UiTest, InputFieldTakesTypedTextAtTheCaretBlanksIncluded)
{
    InputField* field = UiFactory::CreateInputField("Code", Root(), "Enter code", {600, 80});
    PlaceAt(&field->GetGameObject(), {960, 540}, {600, 80});
    std::vector<std::string> ended;
    field->onEndEdit.Add(this, [&](const std::string& text) { ended.push_back(text); });

    // The blanks at both ends and the double blank in the middle must survive, so the field may
    // neither trim nor join them.
    ASSERT_TRUE(driver.Type("Code", "  Tiếng  Việt "));
    EXPECT_EQ(field->GetText(), "  Tiếng  Việt ");
    EXPECT_EQ(field->textComponent->GetText(), field->GetText());
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(Input::Instance().WantsText()) << "the on-screen keyboard is asked for";
    EXPECT_FALSE(field->placeholder->Enabled());

    // The first Backspace takes the trailing blank and the second takes the t, leaving the
    // accented letter before it whole.
    driver.PressKey(Key::Backspace);
    driver.PressKey(Key::Backspace);
    EXPECT_EQ(field->GetText(), "  Tiếng  Việ") << "one code point at a time";
    driver.PressKey(Key::Home);
    driver.PressKey(Key::Delete);
    // Home and Delete have removed the first of the two leading blanks and left the caret at the
    // start. The pushed text goes in there without its tab, giving xy followed by the remaining
    // blank.
    Input::Instance().PushText("x\ty");
    driver.Frames(1);
    EXPECT_EQ(field->GetText(), "xy Tiếng  Việ") << "tab is a key, not text";

    // Enter ends the edit: the field gives up focus, withdraws its request for text input and
    // reports the final text once.
    driver.PressKey(Key::Enter);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(Input::Instance().WantsText());
    EXPECT_EQ(ended, (std::vector<std::string> {"xy Tiếng  Việ"}));
}

TEST_F(UiTest, InputFieldKeepsToItsLimitAndPutsTheCaretWherePressed)
{
    InputField* field = UiFactory::CreateInputField("Name", Root(), "", {600, 80});
    PlaceAt(&field->GetGameObject(), {960, 540}, {600, 80});
    // The limit counts characters, not bytes. The five accented letters take three bytes each in
    // UTF-8 and still fit; the exclamation mark is the sixth character and is dropped.
    field->characterLimit = 5;
    ASSERT_TRUE(driver.Type("Name", "ắằẳẵặ!"));
    EXPECT_EQ(field->GetText(), "ắằẳẵặ");

    // Zero means no limit, so the six letters set next are all kept.
    field->characterLimit = 0;
    field->SetText("abcdef");
    // The text must be laid out again before its caret stops are read; until a frame has run, the
    // last layout belongs to the old text.
    driver.Frames(1);
    // Press just left of the middle of the text's third letter: caret before it.
    const TextLayout& layout = field->textComponent->LastLayout();
    // Local y grows upwards, so the top-left corner of the text is the smallest x with the largest
    // y.
    const glm::vec2 textTopLeft = Canvas::LocalToScreen(*field->textComponent->GetRectTransform(),
        {field->textComponent->GetRectTransform()->GetRect().min.x, field->textComponent->GetRectTransform()->GetRect().max.y});
    // Stop 2 lies between b and c. One unit to its right is still in the left half of c, so the
    // caret snaps back to the stop.
    const glm::vec2 target = textTopLeft + glm::vec2(layout.CaretStops()[2].position.x + 1, layout.LineHeight());
    Input::Instance().PushPointer({PointerEvent::Type::Down, 0, target});
    driver.Frames(1);
    Input::Instance().PushPointer({PointerEvent::Type::Up, 0, target});
    driver.Frames(1);
    EXPECT_EQ(field->CaretOffset(), 2u);
    // Typing shows that the caret offset is really used: the blank lands between ab and cdef.
    Input::Instance().PushText(" ");
    driver.Frames(1);
    EXPECT_EQ(field->GetText(), "ab cdef");
}

TEST_F(UiTest, ScrollListDragsWithinItsContent)
{
    ScrollRect* list = UiFactory::CreateScrollList("List", Root(), UiFactory::ListLayout::Vertical, {300, 400});
    PlaceAt(&list->GetGameObject(), {960, 540}, {300, 400});
    int clicks = 0;
    // Ten tiles of 100 make the content 1000 tall in a view of 400, which leaves 600 to scroll.
    // The positions below follow from that.
    for (int i = 0; i < 10; ++i) {
        Button* tile = UiFactory::CreateButton("Tile" + std::to_string(i), &list->content->GetGameObject(), "Tile", {300, 100});
        tile->onClick.Add(this, [&clicks] { ++clicks; });
    }
    driver.Frames(1);
    EXPECT_FLOAT_EQ(list->NormalizedPosition().y, 1.0f) << "starts at the top";

    // Dragging up by 300 screen pixels shows rows further down; no tile is clicked.
    ASSERT_TRUE(driver.Drag("Tile1", {0, -300}, 6));
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, 300.0f);
    // The normalized position runs from 1 at the top to 0 at the bottom, so 300 of 600 gives 0.5.
    EXPECT_NEAR(list->NormalizedPosition().y, 1.0f - 300.0f / 600.0f, 1e-4);

    // Far past the end it stops with the last row at the bottom.
    driver.DragScreen({960, 600}, {960, -2000}, 4);
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, 600.0f);
    EXPECT_FLOAT_EQ(list->NormalizedPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.x, 0.0f) << "not scrolled sideways";

    // A tile scrolled out of the view cannot be pressed through the mask.
    EXPECT_FALSE(driver.Click("Tile0"));
    EXPECT_TRUE(driver.Click("Tile8"));
    EXPECT_EQ(clicks, 1);

    list->SetNormalizedPosition({0, 1});
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, 0.0f);

    // The wheel: down a step shows what lies below, up past the top stops there.
    ASSERT_TRUE(driver.Scroll("List", {0, -2}));
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, 2 * list->scrollSensitivity);
    // Ten steps up are more than the two steps taken down, so the offset stops at 0 rather than
    // going negative.
    driver.Scroll("List", {0, 10});
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, 0.0f);
}

} // namespace
} // namespace pagelift

namespace pagelift {
namespace {

TEST_F(UiTest, ControlTintsItsPictureWhilePressedOrDisabledAndKeepsItsColour)
{
    Button* button = UiFactory::CreateButton("Send", Root(), "Send", {200, 80});
    PlaceAt(&button->GetGameObject(), {500, 500}, {200, 80});
    Graphic* picture = button->targetGraphic.Get();
    picture->colour = {0.2f, 0.5f, 0.9f, 1.0f};
    const glm::vec2 centre = *driver.ScreenCentre("Send");

    // Down and Up are pushed in separate frames so that the pressed state lasts long enough to be
    // read.
    Input::Instance().PushPointer({PointerEvent::Type::Down, 0, centre});
    driver.Frames(1);
    EXPECT_EQ(picture->tint, button->pressedTint);
    Input::Instance().PushPointer({PointerEvent::Type::Up, 0, centre});
    driver.Frames(1);
    EXPECT_EQ(picture->tint, button->normalTint);
    button->interactable = false;
    driver.Frames(1);
    EXPECT_EQ(picture->tint, button->disabledTint);
    // The tint is stored apart from the colour and multiplied in by PaintColour, so changing state
    // cannot wear away the picture's own colour.
    EXPECT_EQ(picture->colour, glm::vec4(0.2f, 0.5f, 0.9f, 1.0f));
    EXPECT_EQ(picture->PaintColour(), picture->colour * button->disabledTint);
}

} // namespace
} // namespace pagelift
