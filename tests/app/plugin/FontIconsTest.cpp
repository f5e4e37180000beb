#include "src/plugin/CssHelper.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pagelift::plugin {
namespace {

// An excerpt in the shape of a minified icon-font sheet: shared rules, a
// rule without an "f" code, and ordinary rules.
constexpr std::string_view Sheet =
    "/*! Icons 4.7 */@font-face{font-family:'Icons';src:url('../fonts/icons.eot?v=4.7.0')}"
    ".fa{display:inline-block;font:normal normal normal 14px/1 Icons}"
    ".fa-glass:before{content:\"\\f000\"}.fa-music:before{content:\"\\f001\"}"
    ".fa-remove:before,.fa-close:before,.fa-times:before{content:\"\\f00d\"}"
    ".fa-home:before{content:\"\\f015\"}"
    ".fa-custom:before{content:\"\\e900\"}.fa-music-alt:before{content:\"\\f001\"}"
    ".fa-home:before{content:\"\\f016\"}";

TEST(FontIconsTest, ParsesASheetExcerpt)
{
    const auto icons = CssHelper::Css2FontIcons(Sheet);
    ASSERT_TRUE(icons);
    std::vector<std::string> listed;
    for (const Icon& icon : icons->Datas)
        listed.push_back(icon.index + "=" + icon.code);
    // Shared selectors get their rule's code; a name is kept once, first
    // wins; a rule without an "f" code gives nothing, not the next rule's.
    EXPECT_EQ(listed, (std::vector<std::string> { "fa-glass=000", "fa-music=001", "fa-times=00d", "fa-remove=00d",
                          "fa-close=00d", "fa-home=015", "fa-music-alt=001" }));
    EXPECT_EQ((*icons)["fa-home"].Code(), "\xEF\x80\x95"); // U+F015
    EXPECT_EQ((*icons)["fa-home"].Hex(), "&#x015");
    EXPECT_EQ((*icons)["fa-absent"], Icon::None());
    EXPECT_FALSE(CssHelper::Css2FontIcons(""));
}

TEST(FontIconsTest, ListOperations)
{
    FontIcons icons;
    icons.Add("fa-a", "001");
    icons.Add("fa-a", "002");
    icons.Add("", "003");
    icons.Add("fa-b", "");
    icons.Add(Icon("fa-c", "003"));
    ASSERT_EQ(icons.Count(), 2u);
    EXPECT_EQ(icons[0].ToString(), "Icon[index=fa-a,code=001]");
    icons.Datas.push_back(Icon("fa-a", "009"));
    icons.Remove(std::string_view("fa-a"));
    EXPECT_EQ(icons.Count(), 1u);
    icons.Remove(Icon("fa-c", "003"));
    icons.RemoveAt(5);
    EXPECT_EQ(icons.Count(), 0u);
}

TEST(FontIconsTest, GlyphsOfCodes)
{
    EXPECT_EQ(Icon("fa-x", "0").Code(), "\xC3\xB0");          // U+00F0
    EXPECT_EQ(Icon("fa-x", "2b50").Code(), "\xF3\xB2\xAD\x90"); // U+F2B50, beyond the BMP
    EXPECT_EQ(Icon("fa-x", "zz").Code(), "");
    EXPECT_EQ(Icon("fa-x", "fffffff").Code(), "");
    EXPECT_EQ(Icon("fa-x").Code(), "");
    EXPECT_TRUE(Icon::IsNullOrEmpty(Icon("fa-x")));
    EXPECT_TRUE(Icon::IsNull(Icon()));
}

TEST(FontIconsTest, LoadsTheDefaultSheetFromTheRawFilesFolder)
{
    pagelift::test::TempDir raw;
    std::ofstream(raw.Path() / FontIcons::DefaultSheet) << Sheet;
    EXPECT_EQ(FontIcons::LoadData({}, raw.Path()).Count(), 7u);
    EXPECT_EQ(FontIcons::LoadData(raw.Path() / "missing.css", raw.Path()).Count(), 0u);
}

} // namespace
} // namespace pagelift::plugin
