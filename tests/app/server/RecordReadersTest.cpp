#include "src/server/RecordReaders.h"
#include "src/server/ResponseDocuments.h"

#include <gtest/gtest.h>

namespace pagelift {

using nlohmann::json;

TEST(RecordReaders, FieldsComeFromTheirOwnKeys)
{
    Device device = json::parse(R"({"deviceId":"d1","devicePackId":"p1","name":"Hall A","token":"t",
        "status":"1","type":"tablet","DeviceName":"ignored","extra":5})").get<Device>();
    EXPECT_EQ(device.DeviceId, "d1");
    EXPECT_EQ(device.DevicePackId, "p1");
    EXPECT_EQ(device.DeviceName, "Hall A");
    EXPECT_EQ(device.DeviceType, "tablet");

    Device other = json::parse(R"({"DeviceName":"Hall A"})").get<Device>();
    EXPECT_EQ(other.DeviceName, "");

    Package package = json::parse(R"({"packageId":7,"fileUrl":"http://h/f","fileSize":5000000000,
        "fileName":"android_bundle_zoo.thmarc","status":2})").get<Package>();
    EXPECT_EQ(package.fileSize, 5'000'000'000ull);
    EXPECT_EQ(package.path, "http://h/f");
    EXPECT_EQ(package.status, 2);
    EXPECT_EQ(package.themeId, 0);

    Theme theme = json::parse(R"({"themeId":3,"name":"zoo","isOwned":true,
        "versions":[{"version":"1.2","packages":[{"fileName":"a"}]}],
        "dlcs":[{"dlcId":4,"isOwned":"1","content":"dog"}]})").get<Theme>();
    ASSERT_EQ(theme.versions.size(), 1u);
    EXPECT_EQ(theme.versions[0].packages[0].fileName, "a");
    EXPECT_EQ(theme.dlcs[0].content, "dog");
    EXPECT_EQ(theme.dlcs[0].isOwned, "1");
    EXPECT_TRUE(theme.isOwned);
}

TEST(RecordReaders, MalformedRecordFailsTheWholeRead)
{
    const char* malformed[] = {
        R"({"themeId":"three"})",
        R"({"themeId":3,"versions":[{"packages":[{"fileSize":-1}]}]})",
        R"({"themeId":99999999999})",
        R"({"isOwned":"yes"})",
        R"([1,2])",
    };
    for (const char* text : malformed)
        EXPECT_THROW(json::parse(text).get<Theme>(), json::exception) << text;
}

TEST(ResponseDocuments, CurrentThemeWithOrWithoutBrackets)
{
    const char* body = R"({"statuscode":200,"data":{"themeId":5,"name":"ocean"}})";
    for (std::string wrapped : { std::string(body), "[" + std::string(body) + "]", "[[" + std::string(body) + "]]" }) {
        auto theme = ResponseDocuments::CurrentTheme(wrapped);
        ASSERT_NE(theme, nullptr) << wrapped;
        EXPECT_EQ(theme->themeId, 5);
    }
    EXPECT_EQ(ResponseDocuments::CurrentTheme(R"([{"data":{}}])"), nullptr);
    EXPECT_EQ(ResponseDocuments::CurrentTheme(R"({"data":null})"), nullptr);
    EXPECT_THROW(ResponseDocuments::CurrentTheme("<html>"), json::exception);
}

TEST(ResponseDocuments, AccountContentGivesThemesByNameAndTheUser)
{
    const char* content = R"({"data":{"accountId":11,"name":"Museum","status":3,
        "themes":[{"themeId":1,"name":"zoo"},{},{"themeId":2,"name":"ocean"}],"dlcs":[]}})";
    auto themes = ResponseDocuments::ContentThemes(content);
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes.at("ocean")->themeId, 2);

    auto user = ResponseDocuments::ContentUser(content);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->id, 11);
    EXPECT_EQ(user->status, 3);
    EXPECT_EQ(ResponseDocuments::ContentUser(""), nullptr);
    EXPECT_EQ(ResponseDocuments::ContentUser("{}"), nullptr);
}

TEST(ResponseDocuments, CheckTokenDeviceNeedsData)
{
    auto device = ResponseDocuments::CheckTokenDevice(R"({"data":{"deviceId":"d","status":"0"}})");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->DeviceId, "d");
    EXPECT_FALSE(ResponseDocuments::CheckTokenDevice(R"({"data":{}})"));
    EXPECT_FALSE(ResponseDocuments::CheckTokenDevice(R"({"message":"x"})"));
}

} // namespace pagelift
