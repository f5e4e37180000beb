/*
 * Parses JSON text with SocketIoValue::FromJson, then checks what the accessors return and what
 * ToJson writes back. The parse result tests false when the text is refused, so the cases assert
 * on it before reading through it. Lookups and conversions are tried on the wrong kinds too, to
 * fix which of them throw and which fall back to an empty value.
 */
#include "engine/net/SocketIoValue.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

TEST(SocketIoValue, ObjectsReadAsMapsInTheirOrder)
{
    auto value = SocketIoValue::FromJson(R"({"DeviceId":"d-1","Time":12,"nested":{"x":[1,"a",null]}})");
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->IsObject());
    ASSERT_NE(value->Find("DeviceId"), nullptr);
    EXPECT_EQ(value->Find("DeviceId")->Text(), "d-1");
    EXPECT_EQ(value->Find("Time")->AsInteger(), 12);
    EXPECT_EQ(value->Find("Time")->Text(), "12");
    EXPECT_EQ(value->Find("missing"), nullptr);
    EXPECT_EQ(value->At("DeviceId").Text(), "d-1");
    // Find answers a missing key with null, while At throws. At also throws the same exception
    // when the value it is asked on is a string rather than an object, as in the next line.
    EXPECT_THROW(value->At("missing"), std::out_of_range);
    EXPECT_THROW(value->At("DeviceId").At("x"), std::out_of_range);
    EXPECT_EQ(value->Find("nested")->Text(), R"({"x":[1,"a",null]})");
    ASSERT_EQ(value->AsObject().size(), 3u);
    EXPECT_EQ(value->AsObject()[0].first, "DeviceId");
    EXPECT_EQ(value->AsObject()[2].first, "nested");
}

// The app parses string arguments itself: one that holds JSON text must come
// through as that text, not as the object it describes.
TEST(SocketIoValue, AStringOfJsonStaysAString)
{
    auto value = SocketIoValue::FromJson(R"("{\"ToDeviceId\":\"d-1\",\"Time\":0}")");
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->IsString());
    EXPECT_EQ(value->Text(), R"({"ToDeviceId":"d-1","Time":0})");
    EXPECT_EQ(value->ToJson(), R"("{\"ToDeviceId\":\"d-1\",\"Time\":0}")");
}

TEST(SocketIoValue, EveryKindWritesBackAsItWasRead)
{
    // The reread value is compared, not the text, so a number may be written in another form.
    // 9007199254740993 is 2^53 + 1, the first positive whole number a double cannot hold.
    const std::vector<std::string> texts {
        "null", "true", "false", "0", "-7", "9007199254740993", "2.5", "-1e-07", R"("")", R"("Tiếng Việt \u0001")",
        "[]", "{}", R"([1,[2,[3]],{"a":{"b":null}}])",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto value = SocketIoValue::FromJson(text);
        ASSERT_TRUE(value);
        auto again = SocketIoValue::FromJson(value->ToJson());
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *value);
    }
}

TEST(SocketIoValue, AccessorsOfTheWrongKindGiveEmptyValues)
{
    SocketIoValue text("abc");
    EXPECT_EQ(text.AsInteger(), 0);
    EXPECT_TRUE(text.AsObject().empty());
    EXPECT_TRUE(text.AsArray().empty());
    EXPECT_EQ(text.Find("a"), nullptr);
    EXPECT_EQ(SocketIoValue(3).AsString(), "");
    EXPECT_DOUBLE_EQ(SocketIoValue(3).AsNumber(), 3.0);
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(SocketIoValue(2.9).AsInteger(), 2);
    EXPECT_EQ(SocketIoValue::Bytes("\x01\x02").ToJson(), "\"AQI=\"");
}

TEST(SocketIoValue, RefusesWhatIsNotJson)
{
    for (const char* text : { "", "{", "[1,]", "{\"a\"}", "nul", "'x'", "1 2" })
        EXPECT_FALSE(SocketIoValue::FromJson(text)) << text;
    // The brackets balance, so it is the depth of 100000 nested arrays that gets this text
    // refused.
    EXPECT_FALSE(SocketIoValue::FromJson(std::string(100000, '[') + std::string(100000, ']')));
}

} // namespace
} // namespace pagelift
