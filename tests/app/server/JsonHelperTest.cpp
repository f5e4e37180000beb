/*
 * Pins down what two JSON helpers count as empty and as valid, using captured standard output to
 * tell whether a real parse was tried.
 */
#include "src/server/JsonHelper.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pagelift {

TEST(JsonHelper, IsNullOrEmptyByKind)
{
    // Zero, false and a container with one member all count as content, even when that member is
    // null.
    const struct {
        const char* json;
        bool empty;
    } cases[] = {
        { "[]", true }, { "{}", true }, { "\"\"", true }, { "null", true },
        { "0", false }, { "false", false }, { "\"x\"", false }, { "[0]", false }, { "{\"a\":null}", false },
    };
    for (const auto& c : cases) {
        nlohmann::json token = nlohmann::json::parse(c.json);
        EXPECT_EQ(JsonHelper::IsNullOrEmpty(&token), c.empty) << c.json;
    }
    EXPECT_TRUE(JsonHelper::IsNullOrEmpty(nullptr));
}

TEST(JsonHelper, IsValidJsonChecksShapeBeforeParsing)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(JsonHelper::IsValidJson("  {\"a\": 1}\n"));
    EXPECT_TRUE(JsonHelper::IsValidJson("[1, 2]"));
    EXPECT_FALSE(JsonHelper::IsValidJson("{\"a\": 1"));
    EXPECT_FALSE(JsonHelper::IsValidJson("\"text\""));
    EXPECT_FALSE(JsonHelper::IsValidJson(""));
    std::string shapeOnly = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shapeOnly, "");  // rejected without a parse: nothing printed

    // The braces match here, so the text passes the shape check and reaches the parser, whose
    // failure is what prints.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(JsonHelper::IsValidJson("{not json}"));
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

} // namespace pagelift
