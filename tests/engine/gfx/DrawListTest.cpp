/*
 * Checks how DrawList groups quads into commands by texture and clip, and how nested clips
 * combine.
 */
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Texture.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

const glm::vec2 Square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(DrawList, BatchesByTextureAndClipInSubmissionOrder)
{
    Texture a(1, 1), b(1, 1);
    DrawList list;
    list.AddQuad(Square, {0, 0}, {1, 1}, {}, &a);
    list.AddQuad(Square, {0, 0}, {1, 1}, {}, &a);
    list.AddQuad(Square, {0, 0}, {1, 1}, {}, &b);
    list.PushClip({0, 0, 5, 5});
    list.AddQuad(Square, {0, 0}, {1, 1}, {}, &b);
    list.PopClip();
    list.AddQuad(Square, {0, 0}, {1, 1}, {}, &a);

    // The first two quads share a command of 2 * 6 indices. The last one uses texture a again but
    // is not merged back, which would break the drawing order; its indices start at 12 + 6 + 6 =
    // 24. Five quads of four vertices give 20.
    ASSERT_EQ(list.Commands().size(), 4u);
    EXPECT_EQ(list.Commands()[0].texture, &a);
    EXPECT_EQ(list.Commands()[0].indexCount, 12u);
    EXPECT_EQ(list.Commands()[1].texture, &b);
    EXPECT_EQ(list.Commands()[2].clip.x1, 5.0f);
    EXPECT_EQ(list.Commands()[3].firstIndex, 24u);
    EXPECT_EQ(list.Vertices().size(), 20u);
}

TEST(DrawList, NestedClipsIntersectAndAnEmptyClipDrawsNothing)
{
    DrawList list;
    list.PushClip({0, 0, 100, 50});
    list.PushClip({60, 20, 200, 40});
    const DrawList::ClipRect clip = list.CurrentClip();
    EXPECT_EQ(clip.x0, 60.0f);
    EXPECT_EQ(clip.y0, 20.0f);
    EXPECT_EQ(clip.x1, 100.0f);
    EXPECT_EQ(clip.y1, 40.0f);
    // Lies wholly outside the current clip of 60..100 by 20..40, so the intersection is empty and
    // the quad adds no command.
    list.PushClip({0, 0, 10, 10});
    list.AddQuad(Square, {0, 0}, {1, 1}, {}, nullptr);
    EXPECT_TRUE(list.Commands().empty());
    list.PopClip();
    list.PopClip();
    EXPECT_EQ(list.CurrentClip().x1, 100.0f);
}

} // namespace
} // namespace pagelift
