/*
 * Lays out strings with the default font and checks line counts, glyph boxes and caret stops, then
 * tests UTF-8 decoding and encoding by themselves. The widths for the wrapping cases are computed
 * from the font's own advances, so they follow the font. Glyph positions are in box pixels with y
 * growing downwards, and caret offsets count bytes, not code points.
 */
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/Utf8.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = Font::Default();
        ASSERT_TRUE(font) << "DejaVu Sans missing from the build's resources";
    }

    float Advance(char32_t c, int size = 20) { return font->GetGlyph(c, size).advance; }

    FontPtr font;
};

TEST_F(TextLayoutTest, VietnameseTextHasEveryGlyph)
{
    const std::string text = "Xin chào! Tiếng Việt có dấu: ắ ằ ẳ ẵ ặ ề ể ễ ệ ố ồ ổ ỗ ộ ơ ờ ở ỡ ợ ư ừ ử ữ ự ỳ ỷ ỹ ỵ đ Đ";
    for (std::size_t i = 0; i < text.size();) {
        // Decode reads at the first i and writes the offset of the next code point to the second,
        // so the call also advances the loop.
        const char32_t c = Utf8::Decode(text, i, i);
        EXPECT_NE(c, Utf8::Replacement);
        EXPECT_TRUE(font->HasGlyph(c)) << "U+" << std::hex << unsigned(c);
    }
    const TextLayout layout = TextLayout::Make(*font, text, {24}, {4000, 100});
    EXPECT_EQ(layout.LineCount(), 1);
    EXPECT_GT(layout.Glyphs().size(), 40u);
    // Marks above the letters reach higher than the letters' own tops.
    const TextLayout plain = TextLayout::Make(*font, "e", {24}, {100, 100});
    const TextLayout marked = TextLayout::Make(*font, "ễ", {24}, {100, 100});
    EXPECT_LT(marked.Glyphs()[0].min.y, plain.Glyphs()[0].min.y - 4);
}

TEST_F(TextLayoutTest, WrapsAtBlanksBreaksLongWordsAndHonoursLineBreaks)
{
    const float word = Advance('a') * 3;
    // Two words and the blank between them leave half a blank to spare, so a third word can't fit.
    const float box = word * 2 + Advance(' ') * 1.5f;
    // Twenty letters in a box three letters wide take 7 lines, six full and one of two. A trailing
    // line break opens an empty second line, and an empty string still counts as one line.
    const struct {
        const char* text;
        bool wrap;
        float width;
        int lines;
    } cases[] = {
        {"aaa aaa", true, box, 1},
        {"aaa aaa aaa", true, box, 2},
        {"aaa aaa aaa", false, box, 1},
        {"aaaaaaaaaaaaaaaaaaaa", true, word, 7},
        {"aaa\naaa", true, 1000, 2},
        {"aaa\n", true, 1000, 2},
        {"", true, 100, 1},
    };
    for (const auto& c : cases) {
        const TextLayout layout = TextLayout::Make(*font, c.text, {20, TextAnchor::UpperLeft, c.wrap}, {c.width, 500});
        EXPECT_EQ(layout.LineCount(), c.lines) << '"' << c.text << '"';
        for (const auto& glyph : layout.Glyphs()) {
            // With wrapping off a line may run past the box, so the limit holds for wrapped text
            // alone.
            if (c.wrap) {
                EXPECT_LE(glyph.max.x, c.width + 1) << '"' << c.text << '"';
            }
        }
    }
}

TEST_F(TextLayoutTest, AlignsLinesInTheBox)
{
    const glm::vec2 box {300, 200};
    auto extent = [&](TextAnchor anchor) {
        const TextLayout layout = TextLayout::Make(*font, "Ok", {20, anchor}, box);
        glm::vec2 min(1e9f), max(-1e9f);
        for (const auto& glyph : layout.Glyphs()) {
            min = glm::min(min, glyph.min);
            max = glm::max(max, glyph.max);
        }
        return std::pair {min, max};
    };
    const auto [leftMin, leftMax] = extent(TextAnchor::UpperLeft);
    const auto [centreMin, centreMax] = extent(TextAnchor::MiddleCenter);
    const auto [rightMin, rightMax] = extent(TextAnchor::LowerRight);
    EXPECT_LT(leftMin.x, 3);
    EXPECT_LT(leftMin.y, 8);
    EXPECT_NEAR((centreMin.x + centreMax.x) / 2, box.x / 2, 3);
    EXPECT_NEAR((centreMin.y + centreMax.y) / 2, box.y / 2, 6);
    EXPECT_NEAR(rightMax.x, box.x, 3);
    EXPECT_GT(rightMax.y, box.y - 10);
}

TEST_F(TextLayoutTest, CaretStopsCoverEveryCodePointAndKeepBlanks)
{
    const std::string text = "a  đ";
    const TextLayout layout = TextLayout::Make(*font, text, {20}, {500, 100});
    const auto& stops = layout.CaretStops();
    // Four code points give five stops, one before each and one at the end. The last letter takes
    // two bytes, so the offsets run 0, 1, 2, 3, 5.
    ASSERT_EQ(stops.size(), 5u);
    EXPECT_EQ(stops[3].offset, 3u);
    EXPECT_EQ(stops[4].offset, text.size());
    for (std::size_t i = 1; i < stops.size(); ++i)
        EXPECT_GT(stops[i].position.x, stops[i - 1].position.x);
    EXPECT_NEAR(stops[3].position.x - stops[1].position.x, 2 * Advance(' '), 0.01);
    EXPECT_EQ(layout.OffsetAt({stops[2].position.x + 1, 5}), 2u);
    EXPECT_EQ(layout.CaretAt(4).offset, 3u) << "inside đ: the stop before it";
}

TEST(Utf8, MalformedBytesReadAsReplacementOneByteAtATime)
{
    // A bad sequence costs one replacement for each of its bytes: overlong forms such as C0 AF,
    // the surrogate ED A0 80, and F4 90 80 80, which lies past U+10FFFF.
    const struct {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"a\xC3\xA0", U"a\u00E0"},
        {"\xE1\xBB\x87", U"\u1EC7"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\uFFFD"},
        {"\xE1\xBB", U"\uFFFD\uFFFD"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\xFF" "b", U"\uFFFDb"},
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        std::u32string decoded;
        for (std::size_t i = 0; i < c.bytes.size();)
            decoded += Utf8::Decode(c.bytes, i, i);
        EXPECT_EQ(decoded, c.expected);
        std::string encoded;
        for (char32_t cp : c.expected)
            Utf8::Append(encoded, cp);
        // A replacement can't be turned back into the byte it stood for, so only well-formed cases
        // must round-trip.
        if (c.expected.find(Utf8::Replacement) == std::u32string::npos) {
            EXPECT_EQ(encoded, c.bytes);
        }
    }
    // Surrogates and values above 0x10FFFF are not characters, so Append writes U+FFFD, the bytes
    // EF BF BD, in their place.
    for (char32_t notText : { U'\xD800', U'\xDFFF', static_cast<char32_t>(0x110000) }) {
        std::string encoded;
        Utf8::Append(encoded, notText);
        EXPECT_EQ(encoded, "\xEF\xBF\xBD") << static_cast<unsigned>(notText);
    }
}

} // namespace
} // namespace pagelift
