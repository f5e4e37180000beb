/*
 * Stores records in a settings file and reads them back, field by field through TypedPrefs or as
 * one Base64 text through PrefsSerializer. TypedPrefs writes a header under the record's key, and
 * the number in that header starts the key of each field's entry. Tests use this to look at,
 * remove or damage single entries behind the record's back. A store in a temporary folder replaces
 * the shared one for each test.
 */
#include "src/plugin/PrefsSerializer.h"
#include "src/plugin/TypedPrefs.h"

#include "engine/io/SettingsStore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/app/plugin/TestRecords.h"

#include <gtest/gtest.h>

namespace pagelift::plugin {
namespace {

using test::PlayerCard;

// Optional and JSON-stored text fields, with a present default to show that
// a stored "nothing" wins over it, at the top and inside a nested record.
struct Seal {
    static constexpr std::string_view RecordName = "Seal";
    // The default is present, so a rank that was stored as empty and came back as 1 would show
    // that the stored value was lost.
    std::optional<int> rank = 1;
    static constexpr auto Fields() { return std::tuple { Field { "rank", &Seal::rank } }; }
    bool operator==(const Seal&) const = default;
};

// Covers optional fields with and without a default, a list of texts, a plain text and a nested
// record.
struct Badge {
    static constexpr std::string_view RecordName = "Badge";
    std::optional<int> level = 3;
    std::optional<std::string> note;
    std::vector<std::string> tags;
    std::string owner;
    Seal seal;
    static constexpr auto Fields()
    {
        return std::tuple { Field { "level", &Badge::level }, Field { "note", &Badge::note },
            Field { "tags", &Badge::tags }, Field { "owner", &Badge::owner }, Field { "seal", &Badge::seal } };
    }
    bool operator==(const Badge&) const = default;
};

class TypedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::SetShared(std::make_unique<SettingsStore>(dir.Path() / "settings.db", nullptr)); }
    // The store is dropped here, before the fixture's members are destroyed, so it is gone by the
    // time its folder is removed.
    void TearDown() override { SettingsStore::ResetShared(); }

    // Builds the key of one field's entry, such as 12345_score for the code 12345. The header is
    // read without a check, so the record must be stored under the key at the time of the call.
    static std::string Field(std::string_view key, std::string_view name)
    {
        return std::to_string(TypedPrefs::ReadHeader(key)->Code) + "_" + std::string(name);
    }

    pagelift::test::TempDir dir;
    // Each field except the vector's element type differs from its default in value, so a field
    // that was not stored or not read back shows up in a comparison.
    PlayerCard card = [] {
        PlayerCard c;
        c.name = "Thu";
        c.score = 12;
        c.ratio = 0.1f;
        c.active = false;
        c.place = { 3, -4.5f };
        c.marks = { 5, 6 };
        return c;
    }();
};

TEST_F(TypedPrefsTest, StoresEachFieldUnderTheHeadersCodeByItsKind)
{
    TypedPrefs::Set(card, "card");
    const std::string header = TypedPrefs::GetString("card");
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(header.rfind("{\"Code\":", 0), 0u) << header;
    EXPECT_NE(header.find(",\"NumberFieldInfo\":6,\"TypeInfo\":\"Pagelift.Test.PlayerCard\","), std::string::npos) << header;

    // Ints and floats have entries of their own kind, texts are kept as they are, a bool is the
    // word true or false, and nested records and lists are JSON.
    EXPECT_EQ(TypedPrefs::GetInt(Field("card", "score")), 12);
    EXPECT_FLOAT_EQ(TypedPrefs::GetFloat(Field("card", "ratio")), 0.1f);
    EXPECT_EQ(TypedPrefs::GetString(Field("card", "name")), "Thu");
    EXPECT_EQ(TypedPrefs::GetString(Field("card", "active")), "false");
    EXPECT_EQ(TypedPrefs::GetString(Field("card", "place")), "{\"x\":3.0,\"y\":-4.5}");
    EXPECT_EQ(TypedPrefs::GetString(Field("card", "marks")), "[5,6]");
    EXPECT_EQ(TypedPrefs::Get<PlayerCard>("card"), card);
}

TEST_F(TypedPrefsTest, ASecondRecordUnderTheSameKeyReusesTheHeadersCode)
{
    // A header written earlier, by another run, with its own code.
    TypedPrefs::SetString("card", R"({"Code":12345,"NumberFieldInfo":6,"TypeInfo":"Pagelift.Test.PlayerCard"})");
    TypedPrefs::Set(card, "card");
    EXPECT_EQ(TypedPrefs::GetInt("12345_score"), 12);

    PlayerCard second;
    second.score = 99;
    // The second record takes over the code and overwrites the first one's entries instead of
    // leaving them behind under an old code.
    TypedPrefs::Set(second, "card", true);
    EXPECT_EQ(TypedPrefs::ReadHeader("card")->Code, 12345);
    EXPECT_EQ(TypedPrefs::Get<PlayerCard>("card"), second);

    TypedPrefs::Set(card, "other");
    EXPECT_NE(TypedPrefs::ReadHeader("other")->Code, 12345);
    EXPECT_EQ(TypedPrefs::Get<PlayerCard>("card")->score, 99) << "another key has its own entries";
}

TEST_F(TypedPrefsTest, NoHeaderGivesNoneAndMissingEntriesReadAsZeroOrEmpty)
{
    // A key can hold text that is no header. Such text, an empty one and a missing key all read as
    // no record.
    TypedPrefs::SetString("plain", "just text");
    TypedPrefs::SetString("empty", "");
    for (std::string_view key : { "plain", "empty", "absent" })
        EXPECT_FALSE(TypedPrefs::Get<PlayerCard>(key)) << key;

    TypedPrefs::Set(card, "card");
    // With the header still in place the record reads, but these fields give empty or 0 and not
    // their defaults guest, 7 and 0.5.
    for (std::string_view name : { "name", "score", "ratio" })
        SettingsStore::Shared().DeleteKey(Field("card", name));
    TypedPrefs::SetString(Field("card", "marks"), "not json");
    // The brackets are balanced but nested 100000 deep. Reading them must end in a refusal and not
    // use up the stack.
    TypedPrefs::SetString(Field("card", "place"), std::string(100000, '[') + std::string(100000, ']'));
    const auto read = TypedPrefs::Get<PlayerCard>("card");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "");
    EXPECT_EQ(read->score, 0);
    EXPECT_EQ(read->ratio, 0);
    EXPECT_EQ(read->place, data::Vector2(1, 2)) << "a record field whose entry does not read keeps its default";
    EXPECT_TRUE(read->marks.empty());
    // This entry was left alone, so the stored false is read and not the default true.
    EXPECT_FALSE(read->active);
}

TEST_F(TypedPrefsTest, DeleteKeyRemovesTheRecordsEntries)
{
    TypedPrefs::Set(card, "card");
    // The key is worked out before the delete, because the code can no longer be looked up once
    // the header is gone.
    const std::string score = Field("card", "score");
    TypedPrefs::DeleteKey("card");
    EXPECT_FALSE(TypedPrefs::HasKey("card"));
    EXPECT_FALSE(TypedPrefs::HasKey(score));
    // A plain value has no header and no fields, and the same call removes it.
    TypedPrefs::SetInt("volume", 3);
    TypedPrefs::DeleteKey("volume");
    EXPECT_FALSE(TypedPrefs::HasKey("volume"));
}

TEST_F(TypedPrefsTest, EmptyOptionalsStayEmptyAndBadUtf8IsStoredNotThrown)
{
    Badge empty;
    // Level starts as 3 and the nested rank as 1. Both have to come back empty, so an empty value
    // must be stored as such and not just left out.
    empty.level.reset();
    empty.seal.rank.reset();
    TypedPrefs::Set(empty, "badge");
    EXPECT_EQ(TypedPrefs::Get<Badge>("badge"), empty);

    Badge full;
    // Zero and an empty text are present values and must not come back as empty optionals.
    full.level = 0;
    full.note = "";
    full.owner = "Thu \xff";
    // Neither C0 nor AF can stand here in valid UTF-8, so each of the two becomes its own U+FFFD
    // when the list is written as JSON.
    full.tags = { "ok", "bad \xC0\xAF end" };
    ASSERT_NO_THROW(TypedPrefs::Set(full, "badge"));
    const auto read = TypedPrefs::Get<Badge>("badge");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->level, 0);
    EXPECT_EQ(read->note, "");
    EXPECT_EQ(read->owner, full.owner) << "a plain text entry keeps its bytes";
    EXPECT_EQ(read->tags, (std::vector<std::string> { "ok", "bad \uFFFD\uFFFD end" }))
        << "JSON-stored text has its bad bytes replaced";
}

TEST_F(TypedPrefsTest, DeleteKeyWorksForARecordTypeThisProcessNeverSaw)
{
    // As another run left it: the header names its fields.
    TypedPrefs::SetString("old", R"({"Code":77,"NumberFieldInfo":2,"TypeInfo":"Gone.Record","FieldNames":["a","b"]})");
    TypedPrefs::SetInt("77_a", 1);
    TypedPrefs::SetString("77_b", "x");
    // This key begins with the same digits but belongs to code 770, so a match on 77 without the
    // underscore would wrongly remove it.
    TypedPrefs::SetInt("770_a", 5);
    TypedPrefs::DeleteKey("old");
    for (std::string_view key : { "old", "77_a", "77_b" })
        EXPECT_FALSE(TypedPrefs::HasKey(key)) << key;
    EXPECT_TRUE(TypedPrefs::HasKey("770_a"));

    TypedPrefs::Set(card, "card");
    // Saving writes these names in the order of the record's field list, which is what makes a
    // later delete without the type possible.
    EXPECT_EQ(TypedPrefs::ReadHeader("card")->FieldNames,
        (std::vector<std::string> { "name", "score", "ratio", "active", "place", "marks" }));
}

TEST_F(TypedPrefsTest, PrefsSerializerKeepsARecordAsBase64)
{
    pagelift::test::LogCapture log;
    PrefsSerializer::Save(&card, "blob");
    EXPECT_TRUE(log.Contains("Saving: blob => Pagelift.Test.PlayerCard"));
    EXPECT_TRUE(PrefsSerializer::FromBase64(TypedPrefs::GetString("blob")));
    EXPECT_EQ(PrefsSerializer::Load<PlayerCard>("blob"), card);

    // A null record stores nothing at all, so loading the key then gives a default record, as does
    // text that is not Base64.
    PrefsSerializer::Save<PlayerCard>(nullptr, "none");
    EXPECT_FALSE(TypedPrefs::HasKey("none"));
    TypedPrefs::SetString("garbage", "@@@@");
    for (std::string_view key : { "none", "garbage" })
        EXPECT_EQ(PrefsSerializer::Load<PlayerCard>(key), PlayerCard {}) << key;

    // Base64 works in groups of three bytes, so lengths 0 to 7 cover each kind of ending: one byte
    // left over needs two padding signs, two need one, and a full group needs none.
    for (std::size_t length = 0; length < 8; ++length) {
        const std::vector<std::uint8_t> bytes(length, 0xA5);
        EXPECT_EQ(PrefsSerializer::FromBase64(PrefsSerializer::ToBase64(bytes)), bytes) << length;
    }
}

} // namespace
} // namespace pagelift::plugin
