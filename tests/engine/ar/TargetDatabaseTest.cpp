/*
 * Checks that a target database survives being written as an XML listing plus a binary data file,
 * and that a damaged or disagreeing pair is refused with a telling error. Small made-up targets go
 * through the encoders and the parser in memory, and the last tests go through files in a
 * temporary folder. The refusal test spoils copies of a good pair, and must recompute the trailing
 * checksum when the check it wants to reach lies behind it.
 */
#include "engine/ar/Crc32.h"
#include "engine/ar/TargetDatabase.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace pagelift {
namespace {

TargetRecord SmallTarget(const std::string& name, float width, float height)
{
    TargetRecord t;
    t.name = name;
    t.width = width;
    t.height = height;
    t.reference.width = 20;
    t.reference.height = 14;
    // The value wraps at 256, so pixel 37 holds 259 - 256 = 3. As 7 is odd, a value repeats only
    // after 256 pixels, and shifted pixels show up in the comparison.
    for (int i = 0; i < 20 * 14; ++i)
        t.reference.pixels.push_back(std::uint8_t(i * 7));
    TargetFeatureSet set;
    set.view = {0.5f, 0, 1, 0, 1, 2};
    set.keypoints = {{3, 4, 9, 45, 0.5f, 1}, {10, 12, 12, 90, 0.25f, 0}};
    // 64 bytes serve the two keypoints, 32 each, with values running from 255 down to 192.
    for (int i = 0; i < 64; ++i)
        set.descriptors.push_back(std::uint8_t(255 - i));
    // The empty second set takes the round trip through counts of zero.
    t.featureSets = {set, {}};
    t.trackPoints = {{1, 2}, {19.5f, 13.5f}};
    return t;
}

TargetDatabase CatAndDog()
{
    TargetDatabase db;
    db.targets = {SmallTarget("cat", 297, 210), SmallTarget("dog", 210.5f, 297)};
    return db;
}

// Writes the lowest byte first: 5000 = 0x1388 becomes 88 13 00 00. The four bytes are overwritten
// in place, so they must already exist.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// Rewrites the trailing checksum, so a test can reach the checks behind it.
void Reseal(std::vector<std::uint8_t>& bytes)
{
    // The checksum covers everything before the last four bytes, so this has to come after the
    // last edit.
    PutU32(bytes, bytes.size() - 4, Crc32(std::span(bytes).first(bytes.size() - 4)));
}

TEST(TargetDatabase, RoundTripsEveryField)
{
    const TargetDatabase db = CatAndDog();
    const auto result = ParseTargetDatabase(EncodeTargetXml(db), EncodeTargetData(db));
    ASSERT_TRUE(result.database) << result.error;
    ASSERT_EQ(result.database->targets.size(), 2u);
    const TargetRecord& dog = *result.database->Find("dog");
    EXPECT_EQ(dog.width, 210.5f);
    EXPECT_EQ(dog.height, 297);
    EXPECT_EQ(dog.reference.pixels, db.targets[1].reference.pixels);
    ASSERT_EQ(dog.featureSets.size(), 2u);
    EXPECT_EQ(dog.featureSets[0].view, db.targets[1].featureSets[0].view);
    EXPECT_EQ(dog.featureSets[0].keypoints[1].angle, 90);
    EXPECT_EQ(dog.featureSets[0].keypoints[0].octave, 1);
    EXPECT_EQ(dog.featureSets[0].descriptors, db.targets[1].featureSets[0].descriptors);
    EXPECT_TRUE(dog.featureSets[1].keypoints.empty());
    EXPECT_EQ(dog.trackPoints[1].x, 19.5f);
    EXPECT_EQ(result.database->Find("owl"), nullptr);
}

TEST(TargetDatabase, XmlNamesTargetsWithTheirExtents)
{
    const std::string xml = EncodeTargetXml(CatAndDog());
    EXPECT_NE(xml.find("<ImageTarget name=\"cat\" width=\"297\" height=\"210\""), std::string::npos) << xml;
}

// Each case spoils a valid pair in one way; every one must give no database
// and an error that says what is wrong.
TEST(TargetDatabase, RefusesEveryKindOfBadPair)
{
    const TargetDatabase db = CatAndDog();
    const std::string goodXml = EncodeTargetXml(db);
    const std::vector<std::uint8_t> goodDat = EncodeTargetData(db);
    // Offsets in the data file: magic 8, version 4, length 4, count 4, then
    // the first target's name length and name.
    const std::size_t firstName = 20;
    struct Case {
        const char* what;
        std::function<void(std::string&, std::vector<std::uint8_t>&)> spoil;
        const char* error;
    };
    // The cases for length and leading magic leave the old checksum in place and still expect
    // their own error, so the parser must look at those before the checksum. Cases that change a
    // later field call Reseal, or they would end as a checksum error.
    const Case cases[] = {
        {"truncated", [](auto&, auto& d) { d.erase(d.end() - 10, d.end()); }, "truncated"},
        {"empty data", [](auto&, auto& d) { d.clear(); }, "truncated"},
        {"one bit flipped", [](auto&, auto& d) { d[d.size() / 2] ^= 0x10; }, "checksum"},
        {"trailing bytes", [](auto&, auto& d) { d.push_back(0); }, "trailing"},
        {"not ours", [](auto&, auto& d) { d[0] = 'X'; }, "not a target data file"},
        {"newer version", [](auto&, auto& d) { PutU32(d, 8, 2); Reseal(d); }, "version 2"},
        {"name too long", [&](auto&, auto& d) { PutU32(d, firstName, 100000); Reseal(d); }, "name length"},
        {"huge keypoint count",
         [&](auto&, auto& d) {
             // name "cat", extents, reference size and pixels, set count, view.
             const std::size_t at = firstName + 4 + 3 + 8 + 8 + 20 * 14 + 4 + 24;
             // 20 + 4 + 3 + 8 + 8 + 280 + 4 + 24 = 351 is where the first set's keypoint count
             // lies. 9999 keypoints need more bytes than the file has, which must be noticed
             // instead of read past the end.
             PutU32(d, at, 9999);
             Reseal(d);
         },
         "truncated"},
        {"reference larger than allowed", [&](auto&, auto& d) { PutU32(d, firstName + 4 + 3 + 8, 5000); Reseal(d); },
         "reference size"},
        {"XML lists another target", [](auto& x, auto&) { x.replace(x.find("\"dog\""), 5, "\"owl\""); },
         "'owl' in XML but 'dog' in data"},
        {"XML misses a target",
         [](auto& x, auto&) {
             const auto at = x.find("<ImageTarget name=\"dog\"");
             // The + 2 takes in the two characters that close the tag, so the XML stays well
             // formed and only the number of targets is off.
             x.erase(at, x.find("/>", at) + 2 - at);
         },
         "XML lists 1 targets"},
        {"XML extents differ", [](auto& x, auto&) { x.replace(x.find("297"), 3, "300"); }, "other extents"},
        {"XML names a target twice", [](auto& x, auto&) { x.replace(x.find("\"dog\""), 5, "\"cat\""); }, "twice"},
        {"XML without extents", [](auto& x, auto&) { x.replace(x.find("width"), 5, "wide_"); }, "width and height"},
        {"XML not XML", [](auto& x, auto&) { x = "<TargetDatabase"; }, "unreadable XML"},
        {"XML of another kind", [](auto& x, auto&) { x = "<Other/>"; }, "no TargetDatabase"},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh copies, so damage does not add up.
        std::string xml = goodXml;
        std::vector<std::uint8_t> dat = goodDat;
        c.spoil(xml, dat);
        const auto result = ParseTargetDatabase(xml, dat);
        EXPECT_FALSE(result.database) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
    }
}

class TargetDatabaseFiles : public ::testing::Test {
protected:
    std::filesystem::path Xml() const { return dir.Path() / "database.xml"; }
    std::filesystem::path Dat() const { return dir.Path() / "database.dat"; }
    test::TempDir dir;
};

TEST_F(TargetDatabaseFiles, WritesThePairAndLoadsIt)
{
    ASSERT_EQ(WriteTargetDatabase(dir.Path(), CatAndDog()), "");
    // The temporary name must be gone once the write has reported success, which it does with an
    // empty string.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "database.dat.tmp"));
    const auto result = LoadTargetDatabase(Xml());
    ASSERT_TRUE(result.database) << result.error;
    EXPECT_EQ(result.database->targets[0].name, "cat");
}

TEST_F(TargetDatabaseFiles, MissingOrOversizedFilesGiveNoDatabase)
{
    EXPECT_NE(LoadTargetDatabase(Xml()).error.find("cannot read"), std::string::npos);
    ASSERT_EQ(WriteTargetDatabase(dir.Path(), CatAndDog()), "");
    std::filesystem::remove(Dat());
    // The loader gets only the XML path and finds the data file itself, so the error has to name
    // that file.
    EXPECT_NE(LoadTargetDatabase(Xml()).error.find("database.dat"), std::string::npos);
    // A sparse file: big on paper, nothing written.
    { std::ofstream(Dat()).put('x'); }
    // Resizing needs an existing file, hence the byte written above. One byte past the limit must
    // already be refused.
    std::filesystem::resize_file(Dat(), kMaxTargetDataBytes + 1);
    const auto result = LoadTargetDatabase(Xml());
    EXPECT_FALSE(result.database);
    EXPECT_NE(result.error.find("too large"), std::string::npos) << result.error;
}

} // namespace
} // namespace pagelift
