/*
 * Checks the functions that turn server answers into records, and above all the three outcomes
 * they keep apart. A read can succeed with a record, succeed with nothing in it, or fail with a
 * reason. The tests therefore check the result first and its value second, because a null value in
 * a successful result is a normal answer.
 */
#include "src/server/ResponseDocuments.h"

#include <gtest/gtest.h>

namespace pagelift {

TEST(ResponseDocuments, CurrentThemeWithOrWithoutBrackets)
{
    const char* body = R"({"statuscode":200,"data":{"themeId":5,"name":"ocean"}})";
    // The same answer bare, in one array and in two nested arrays must give the same theme.
    for (std::string wrapped : { std::string(body), "[" + std::string(body) + "]", "[[" + std::string(body) + "]]" }) {
        auto theme = ResponseDocuments::CurrentTheme(wrapped);
        ASSERT_TRUE(theme && theme.Value()) << wrapped;
        EXPECT_EQ(theme.Value()->themeId, 5);
    }
    // Empty, null and absent data all mean that there is no current theme, which is a successful
    // read with a null value.
    for (const char* none : { R"([{"data":{}}])", R"({"data":null})", R"({"statuscode":200})" }) {
        auto theme = ResponseDocuments::CurrentTheme(none);
        ASSERT_TRUE(theme) << none;
        EXPECT_EQ(theme.Value(), nullptr) << none;
    }
}

TEST(ResponseDocuments, AccountContentGivesThemesByNameAndTheUser)
{
    // The empty object between the two themes is skipped, so three entries give a map of two.
    const char* content = R"({"data":{"accountId":11,"name":"Museum","status":3,
        "themes":[{"themeId":1,"name":"zoo"},{},{"themeId":2,"name":"ocean"}],"dlcs":[]}})";
    auto themes = ResponseDocuments::ContentThemes(content);
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes.Value().size(), 2u);
    EXPECT_EQ(themes.Value().at("ocean")->themeId, 2);

    auto user = ResponseDocuments::ContentUser(content);
    ASSERT_TRUE(user && user.Value());
    EXPECT_EQ(user.Value()->id, 11);
    EXPECT_EQ(user.Value()->status, 3);
    // An empty text and an empty object both mean no user. An object that has other keys but no
    // data is a failure instead, as the table in the last test shows.
    for (const char* none : { "", "{}" }) {
        auto nobody = ResponseDocuments::ContentUser(none);
        ASSERT_TRUE(nobody) << none;
        EXPECT_EQ(nobody.Value(), nullptr) << none;
    }
}

TEST(ResponseDocuments, CheckTokenDeviceNeedsData)
{
    auto device = ResponseDocuments::CheckTokenDevice(R"({"data":{"deviceId":"d","status":"0"}})");
    ASSERT_TRUE(device && device.Value());
    EXPECT_EQ(device.Value()->DeviceId, "d");
    // Unlike the user reader, this one takes a message without data as no device, and likewise an
    // array holding no object.
    for (const char* none : { R"({"data":{}})", R"({"message":"x"})", "[1]" }) {
        auto nothing = ResponseDocuments::CheckTokenDevice(none);
        ASSERT_TRUE(nothing) << none;
        EXPECT_FALSE(nothing.Value()) << none;
    }
}

// A malformed answer is a failed read with its reason, never an exception.
TEST(ResponseDocuments, MalformedAnswersAreFailedReads)
{
    using Read = bool (*)(std::string_view);
    // The label is used only in the failure message, to tell which reader accepted a bad body.
    struct Case {
        const char* reader;
        Read read;
        const char* body;
    };
    // The readers return different result types. Reducing each to a yes or no gives them one
    // signature, and lambdas without captures convert to the plain function pointer the table
    // holds.
    const Read theme = [](std::string_view b) { return ResponseDocuments::CurrentTheme(b).HasValue(); };
    const Read device = [](std::string_view b) { return ResponseDocuments::CheckTokenDevice(b).HasValue(); };
    const Read themes = [](std::string_view b) { return ResponseDocuments::ContentThemes(b).HasValue(); };
    const Read user = [](std::string_view b) { return ResponseDocuments::ContentUser(b).HasValue(); };
    const Read list = [](std::string_view b) { return ResponseDocuments::AccountThemes(b).HasValue(); };
    // The rows go from text that is not JSON or is cut short, through data of the wrong kind, to
    // one wrong value inside a nested record. In the last group an object stands where a list of
    // themes is expected.
    const Case cases[] = {
        { "current theme", theme, "<html>" },
        { "current theme", theme, R"({"data":"ocean"})" },
        { "current theme", theme, R"({"data":{"themeId":"five"}})" },
        { "current theme", theme, "5" },
        { "token check", device, R"({"data":{"deviceId":"d")" },
        { "token check", device, R"({"data":7})" },
        { "token check", device, R"({"data":"device"})" },
        { "content themes", themes, R"({"data":[1,2]})" },
        { "content themes", themes, R"({"data":{"themes":{"name":"zoo"}}})" },
        { "content themes", themes, R"({"data":{"themes":[{"themeId":true}]}})" },
        { "content user", user, R"({"message":"no data"})" },
        { "content user", user, R"({"data":{"accountId":"eleven"}})" },
        { "account themes", list, R"({"data":{"themeId":1}})" },
        { "account themes", list, R"({"data":[{"versions":5}]})" },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.read(c.body)) << c.reader << ": " << c.body;

    // The table checks only that reads fail, so one failure is repeated here to look at its
    // reason.
    auto failed = ResponseDocuments::CheckTokenDevice(R"({"data":7})");
    EXPECT_FALSE(failed.Error().empty()) << "a failed read says why";
}

} // namespace pagelift
