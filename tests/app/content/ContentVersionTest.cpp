#include "src/content/ContentVersion.h"
#include "src/content/DownloadFileHandler.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

TEST(ContentVersionTest, EqualityFollowsTheFourPartRule)
{
    struct Case {
        const char* stored;
        const char* server;
        bool equal;
    };
    const Case cases[] = {
        { "2", "2.0.0", true },
        { "2", "2.0", false },
        { "2", "2.0.0.0", false },
        { "2.0", "2.0", true },
        { " +3 ", "3.0.0", true },
        { "1.2.3.4", "1.2.3.4", true },
        { "1.2.3.4", "1.2.3.5", false },
        { "3", "2", false },
        { "2", "3", false },
        { "1.2.3.4.5", "1.2.3.4.5", true }, // unreadable: equal only as the same text
        { "1.2.3.4.5", "1.2.3.4", false },
        { "beta", "beta", true },
        { "beta", "Beta", false },
        { "-1", "-1.0.0", false },
        { "", "0", false },
        { "1..2", "1.0.2", false },
        { "99999999999", "99999999999.0.0", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentVersion::Equal(c.stored, c.server), c.equal) << c.stored << " vs " << c.server;
}

TEST(ContentVersionTest, HigherValueRanksAboveWhenBothReadAsVersions)
{
    struct Case {
        const char* a;
        const char* b;
        bool above;
    };
    const Case cases[] = {
        { "10", "9", true },
        { "9", "10", false },
        { "1.10", "1.9", true },
        { "2.0.0", "2.0", true }, // a present part ranks above an absent one
        { "2", "2.0.0", false },  // equal values: neither ranks above
        { "9", "10b", true },     // text order when one does not read as a version
        { "release", "10", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentVersion::RanksAbove(c.a, c.b), c.above) << c.a << " vs " << c.b;
}

TEST(ContentVersionTest, MegabytesShowWithGroupsAndTwoDecimals)
{
    struct Case {
        std::uint64_t bytes;
        const char* shown;
    };
    const Case cases[] = {
        { 0, "0.00" },
        { 1048576 + 524288, "1.50" },
        { 5242, "0.00" },
        { 10485, "0.01" },
        { 1048576ull * 1234, "1,234.00" },
        { 1048576ull * 1234567, "1,234,567.00" },
        // Single precision: 2^24 + 1 bytes is not representable and rounds down.
        { 16777217, "16.00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFileHandler::FormatN2(DownloadFileHandler::ConvertBytesToMegabytes(c.bytes)), c.shown) << c.bytes;
}

} // namespace
} // namespace pagelift
