/*
 * Checks how JSON becomes typed records, from single fields up to themes with nested versions,
 * packages and add-ons. One test picks out keys that are easily confused, the next compares a full
 * document with the records field by field, and the last feeds in values that do not fit. Together
 * they fix the rule that a missing key leaves a default while a wrong value fails the whole read.
 */
#include "src/server/RecordReaders.h"

#include <gtest/gtest.h>

#include <set>

namespace pagelift {

using nlohmann::json;

TEST(RecordReaders, FieldsComeFromTheirOwnKeys)
{
    // The DeviceName field is filled from the key "name". The key "DeviceName" is a decoy that
    // must be passed over, as must the unknown "extra".
    Device device = json::parse(R"({"deviceId":"d1","devicePackId":"p1","name":"Hall A","token":"t",
        "status":"1","type":"tablet","DeviceName":"ignored","extra":5})").get<Device>();
    EXPECT_EQ(device.DeviceId, "d1");
    EXPECT_EQ(device.DevicePackId, "p1");
    EXPECT_EQ(device.DeviceName, "Hall A");
    EXPECT_EQ(device.DeviceType, "tablet");

    // With the decoy alone the field stays empty, so there is no fallback to it.
    Device other = json::parse(R"({"DeviceName":"Hall A"})").get<Device>();
    EXPECT_EQ(other.DeviceName, "");

    // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so a narrower size field
    // would fail here. The themeId is left out to show its default of 0.
    Package package = json::parse(R"({"packageId":7,"fileUrl":"http://h/f","fileSize":5000000000,
        "fileName":"android_bundle_zoo.thmarc","status":2})").get<Package>();
    EXPECT_EQ(package.fileSize, 5'000'000'000ull);
    EXPECT_EQ(package.path, "http://h/f");
    EXPECT_EQ(package.status, 2);
    EXPECT_EQ(package.themeId, 0);

    // Ownership is a boolean on the theme but a string on the add-on, and each is kept in the type
    // it came in.
    Theme theme = json::parse(R"({"themeId":3,"name":"zoo","isOwned":true,
        "versions":[{"version":"1.2","packages":[{"fileName":"a"}]}],
        "dlcs":[{"dlcId":4,"isOwned":"1","content":"dog"}]})").get<Theme>();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(theme.versions.size(), 1u);
    EXPECT_EQ(theme.versions[0].packages[0].fileName, "a");
    EXPECT_EQ(theme.dlcs[0].content, "dog");
    EXPECT_EQ(theme.dlcs[0].isOwned, "1");
    EXPECT_TRUE(theme.isOwned);
}

// Every key of every record, each with a value of its own, as one server
// document holds them. The table says which field each key lands in; a key
// the readers mistype, or a field read from the wrong key, fails its row, and
// a key of the document that no row names fails the last check.
TEST(RecordReaders, EveryKeyOfAFullDocumentLandsInItsField)
{
    // Keys that recur at several levels get different values: themeId is 11, 14 and 17, and
    // version is "1.4" outside the package and "1.4-p" inside it. A value taken from the wrong
    // level therefore shows up.
    const json document = json::parse(R"({
        "theme": {"themeId": 11, "name": "zoo", "title": "Zoo Day", "description": "animals", "status": 12,
            "isOwned": true, "thumbnailFileUrl": "http://h/zoo.png",
            "versions": [{"version": "1.4", "createdAt": "2026-01-02",
                "packages": [{"packageId": 13, "themeId": 14, "fileUrl": "http://h/p.thmarc", "fileSize": 5000000000,
                    "fileName": "android_bundle_zoo.thmarc", "version": "1.4-p", "status": 15,
                    "createdAt": "2026-01-03", "updatedAt": "2026-01-04"}]}],
            "dlcs": [{"dlcId": 16, "themeId": 17, "name": "dog", "description": "a dog", "isOwned": "1",
                "status": "2", "content": "dog-folder"}]},
        "device": {"deviceId": "d-1", "devicePackId": "pack-1", "name": "Hall A", "token": "tok",
            "status": "1", "type": "tablet"},
        "user": {"accountId": 18, "name": "Museum", "status": 3}
    })");
    const Theme theme = document["theme"].get<Theme>();
    ASSERT_EQ(theme.versions.size(), 1u);
    ASSERT_EQ(theme.versions[0].packages.size(), 1u);
    ASSERT_EQ(theme.dlcs.size(), 1u);
    const Version& version = theme.versions[0];
    const Package& package = version.packages[0];
    const Dlc& dlc = theme.dlcs[0];
    const Device device = document["device"].get<Device>();
    const User user = document["user"].get<User>();

    // Turning each field into json lets strings, numbers and booleans share one table. The
    // comparison still respects type, so the string "1" does not equal the number 1.
    const std::pair<const char*, json> rows[] = {
        { "/theme/themeId", theme.themeId },
        { "/theme/name", theme.name },
        { "/theme/title", theme.title },
        { "/theme/description", theme.description },
        { "/theme/status", theme.status },
        { "/theme/isOwned", theme.isOwned },
        { "/theme/thumbnailFileUrl", theme.thumbnailFileUrl },
        { "/theme/versions/0/version", version.version },
        { "/theme/versions/0/createdAt", version.createdAt },
        { "/theme/versions/0/packages/0/packageId", package.packageId },
        { "/theme/versions/0/packages/0/themeId", package.themeId },
        { "/theme/versions/0/packages/0/fileUrl", package.path },
        { "/theme/versions/0/packages/0/fileSize", package.fileSize },
        { "/theme/versions/0/packages/0/fileName", package.fileName },
        { "/theme/versions/0/packages/0/version", package.version },
        { "/theme/versions/0/packages/0/status", package.status },
        { "/theme/versions/0/packages/0/createdAt", package.createdAt },
        { "/theme/versions/0/packages/0/updatedAt", package.updatedAt },
        { "/theme/dlcs/0/dlcId", dlc.dlcId },
        { "/theme/dlcs/0/themeId", dlc.themeId },
        { "/theme/dlcs/0/name", dlc.name },
        { "/theme/dlcs/0/description", dlc.description },
        { "/theme/dlcs/0/isOwned", dlc.isOwned },
        { "/theme/dlcs/0/status", dlc.status },
        { "/theme/dlcs/0/content", dlc.content },
        { "/device/deviceId", device.DeviceId },
        { "/device/devicePackId", device.DevicePackId },
        { "/device/name", device.DeviceName },
        { "/device/token", device.Token },
        { "/device/status", device.Status },
        { "/device/type", device.DeviceType },
        { "/user/accountId", user.id },
        { "/user/name", user.name },
        { "/user/status", user.status },
    };
    std::set<std::string> named;
    for (const auto& [pointer, field] : rows) {
        // at() throws if the path is not in the document, so a mistyped row cannot pass unnoticed.
        EXPECT_EQ(document.at(json::json_pointer(pointer)), field) << pointer;
        named.insert(pointer);
    }
    // flatten() maps the path of each leaf to its value, which makes the leaves directly
    // comparable with the row names. The result needs a name of its own because items() refers to
    // the object and does not copy it.
    const json leaves = document.flatten();
    for (const auto& [pointer, value] : leaves.items())
        EXPECT_TRUE(named.contains(pointer)) << pointer << " has no row";
}

TEST(RecordReaders, MalformedRecordFailsTheWholeRead)
{
    // Several rows are numbers that a plain cast would quietly change: 3.7 would become 3, and -1
    // would wrap to a huge unsigned size. Others are out of range, such as 1e30 for a 64-bit size
    // or 99999999999 for a 32-bit id. The package rows show that one bad value deep inside rejects
    // the whole theme.
    const char* malformed[] = {
        R"({"themeId":"three"})",
        R"({"themeId":3,"versions":[{"packages":[{"fileSize":-1}]}]})",
        R"({"versions":[{"packages":[{"fileSize":-1.5}]}]})",
        R"({"versions":[{"packages":[{"fileSize":1e30}]}]})",
        R"({"versions":[{"packages":[{"fileSize":1024.5}]}]})",
        R"({"themeId":3.7})",
        R"({"themeId":99999999999})",
        R"({"isOwned":"yes"})",
        R"([1,2])",
    };
    // Parse errors are json::exception too, so each row has to be well-formed JSON; otherwise it
    // would pass without reaching the reader.
    for (const char* text : malformed)
        EXPECT_THROW(json::parse(text).get<Theme>(), json::exception) << text;
}

} // namespace pagelift
