/*
 * Checks the vertices, texture coordinates and clip rectangles that a canvas puts into a DrawList,
 * without rendering them. Draw lays the canvas out at a fixed size and returns a fresh list, so a
 * case can change a component and draw again to see the effect. The cases cover plain,
 * aspect-keeping and sliced pictures, then the fading and clipping that parents pass down to their
 * children.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/gfx/DrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"

namespace pagelift {
namespace {

using test::UiTest;

class PaintTest : public UiTest {
protected:
    DrawList Draw()
    {
        DrawList list;
        // The order matters: the layout works from the canvas size that Fit sets, and drawing
        // reads the rectangles the layout leaves. At 1920 by 1080 the scale is 1, so canvas units
        // and screen pixels are the same length.
        canvas->Fit(1920, 1080);
        canvas->UpdateLayout();
        canvas->Draw(list);
        return list;
    }
};

TEST_F(PaintTest, PictureFillsItsRectangleWithTheSpritesPartOfTheTexture)
{
    auto texture = std::make_shared<Texture>(200, 100);
    auto sprite = Sprite::Create(texture, "part");
    // In texture coordinates the part runs from 50/200 = 0.25 to 150/200 = 0.75 across, and from
    // 25/100 to 75/100 down, which gives the same two numbers.
    sprite->rect = {50, 25, 100, 50};
    Image* image = UiFactory::CreateImage("Picture", Root(), {400, 100}, glm::vec4(1.0f), sprite);
    PlaceAt(&image->GetGameObject(), {960, 540}, {400, 100});

    DrawList list = Draw();
    ASSERT_EQ(list.Vertices().size(), 4u);
    const auto& v = list.Vertices();
    // Screen y grows downwards: the first corner is the top-left.
    EXPECT_EQ(v[0].position, glm::vec2(760, 490));
    EXPECT_EQ(v[2].position, glm::vec2(1160, 590));
    EXPECT_EQ(v[0].uv, glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(v[2].uv, glm::vec2(0.75f, 0.75f));
    EXPECT_EQ(list.Commands()[0].texture, texture.get());

    // Keeping the aspect (2:1) in a 400x100 box: 200x100, centred.
    image->preserveAspect = true;
    list = Draw();
    EXPECT_EQ(list.Vertices()[0].position, glm::vec2(860, 490));
    EXPECT_EQ(list.Vertices()[2].position, glm::vec2(1060, 590));
}

TEST_F(PaintTest, SlicedPictureKeepsItsBordersAndStretchesItsMiddle)
{
    auto frame = Sprite::Create(std::make_shared<Texture>(30, 30), "frame");
    frame->border = {10, 10, 10, 10};
    Image* image = UiFactory::CreateImage("Frame", Root(), {200, 100}, glm::vec4(1.0f), frame);
    PlaceAt(&image->GetGameObject(), {960, 540}, {200, 100});
    image->type = Image::Type::Sliced;

    DrawList list = Draw();
    // Three columns by three rows of slices, with four vertices to a slice.
    ASSERT_EQ(list.Vertices().size(), 9u * 4u);
    const auto& v = list.Vertices();
    // Top-left slice: 10x10 units of the top-left 10x10 texels.
    EXPECT_EQ(v[0].position, glm::vec2(860, 490));
    EXPECT_EQ(v[2].position, glm::vec2(870, 500));
    EXPECT_NEAR(v[2].uv.x, 1.0f / 3.0f, 1e-6);
    // The middle stretches to 180x80 over the middle texels.
    const auto* middle = &v[4 * 4];
    EXPECT_EQ(middle[0].position, glm::vec2(870, 500));
    EXPECT_EQ(middle[2].position, glm::vec2(1050, 580));
    // The lower edge of the middle lies 20 texels into the 30 texel frame.
    EXPECT_NEAR(middle[2].uv.y, 2.0f / 3.0f, 1e-6);

    // Smaller than its borders: they shrink together and the middle vanishes.
    image->GetGameObject().GetComponent<RectTransform>()->sizeDelta = {10, 10};
    list = Draw();
    EXPECT_EQ(list.Vertices().size(), 4u * 4u);
    EXPECT_EQ(list.Vertices()[2].position - list.Vertices()[0].position, glm::vec2(5, 5));
}

TEST_F(PaintTest, GroupsFadeTheirSubtreeAndMasksClipIt)
{
    GameObject* panel = UiFactory::CreateElement("Panel", Root(), {400, 400});
    PlaceAt(panel, {960, 540}, {400, 400});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->AddComponent<RectMask>();
    // The picture is 1000 wide in a panel of 400, so it would stick out on both sides without the
    // mask.
    Image* inner = UiFactory::CreateImage("Inner", panel, {1000, 100}, {1, 1, 1, 0.5f});
    auto* faded = inner->GetGameObject().AddComponent<CanvasGroup>();
    faded->alpha = 0.5f;

    DrawList list = Draw();
    ASSERT_EQ(list.Commands().size(), 1u);
    // The alphas of the panel's group, the picture's own group and its colour multiply to 0.125;
    // times 255 that is 31.875, rounded to 32.
    EXPECT_EQ(list.Vertices()[0].colour.a, 32) << "0.5 x 0.5 x 0.5 of 255";
    const DrawList::ClipRect clip = list.Commands()[0].clip;
    // The clip is the panel's box, not the picture's: 960 - 200 = 760 to 960 + 200 = 1160 across,
    // starting at 540 - 200 = 340 from the top.
    EXPECT_EQ(clip.x0, 760.0f);
    EXPECT_EQ(clip.x1, 1160.0f);
    EXPECT_EQ(clip.y0, 340.0f);

    faded->alpha = 0.0f;
    EXPECT_TRUE(Draw().Commands().empty()) << "fully faded is not drawn at all";
}

} // namespace
} // namespace pagelift
