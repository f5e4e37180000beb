/*
 * Checks how records travel to and from XML files, both as plain indented text and in enciphered
 * form, using real files in a temporary directory. Reading a record also ties it to its file, so a
 * later write of that same record needs no path, and several tests depend on that memory being
 * kept or dropped correctly. The base fixture clears the memory around a test. The derived fixture
 * rebuilds key and cipher with command-line tools, so the enciphered format is compared with an
 * independent implementation and not merely with itself.
 */
#include "src/plugin/XmlExtention.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/app/plugin/TestRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace pagelift::plugin {
namespace {

using test::PanelLayout;
using test::PlayerCard;
namespace fs = std::filesystem;

const std::string Bom = "\xEF\xBB\xBF";

std::string Slurp(const fs::path& file)
{
    // Binary mode keeps CR LF pairs and the byte order mark as they are on disk. A file that
    // cannot be opened yields an empty string.
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void Spill(const fs::path& file, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // caller reads the file.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    // Appending by length keeps zero bytes, which deciphered output can hold as padding. A failed
    // popen skips the loop and is reported through the -1 below.
    for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << command;
    return out;
}

class XmlExtentionTest : public ::testing::Test {
protected:
    // The memory of record files is reached through static calls and outlives a fixture, so it is
    // cleared on both sides of a test.
    void SetUp() override { XmlExtention::Reset(); }
    void TearDown() override { XmlExtention::Reset(); }

    pagelift::test::TempDir dir;
};

TEST_F(XmlExtentionTest, PlainFileIsIndentedXmlWithMarkAndCrLf)
{
    PanelLayout layout;
    layout.Size.x = 0.25f;
    ASSERT_TRUE(XmlExtention::Write(layout, dir.Path() / "Panel.xml"));
    // The comparison is byte for byte: two-space indents, CR LF between lines, and no line break
    // after the closing tag.
    EXPECT_EQ(Slurp(dir.Path() / "Panel.xml"),
        Bom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<PanelLayout>\r\n"
              "  <AnchorMin>\r\n    <x>0</x>\r\n    <y>1</y>\r\n  </AnchorMin>\r\n"
              "  <Size>\r\n    <x>0.25</x>\r\n    <y>1080</y>\r\n  </Size>\r\n"
              "  <Rotation>\r\n    <x>0</x>\r\n    <y>0</y>\r\n    <z>0</z>\r\n  </Rotation>\r\n"
              "</PanelLayout>");
}

TEST_F(XmlExtentionTest, MissingFileIsCreatedAndWrittenBackThroughTheRecord)
{
    const fs::path file = dir.Path() / "nested" / "Panel.xml";
    // Reading a plain file that is missing creates its folder too and writes the default record
    // there.
    auto layout = XmlExtention::Read<PanelLayout>(file);
    ASSERT_TRUE(fs::exists(file));
    // SerializeObject returns text without a declaration, so the declaration and the mark are put
    // in front to match the file.
    EXPECT_EQ(Slurp(file), Bom + XmlExtention::SerializeObject(PanelLayout {}).insert(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));

    layout->Rotation.z = 90;
    // No path is given: the target is found through the record object that Read returned.
    ASSERT_TRUE(XmlExtention::Write(*layout));
    EXPECT_EQ(XmlExtention::Read<PanelLayout>(file)->Rotation.z, 90);
}

TEST_F(XmlExtentionTest, UnreadableFileGivesDefaultsLeavesFileAndIsNotRemembered)
{
    const std::string head = Bom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    // The cases differ in where reading stops: no markup, a cut-off document, a wrong root, a
    // value that is not a number, and extreme nesting.
    const std::string cases[] = {
        "not xml at all",
        head + "<PanelLayout>\r\n  <Size>\r\n    <x>3</x>", // cut short
        head + "<OtherRecord />",
        head + "<PanelLayout><Size><x>wide</x></Size></PanelLayout>",
        head + "<PanelLayout>" + [] {
            // Well-formed, but far deeper than any record.
            std::string open;
            std::string close;
            for (int i = 0; i < 100000; ++i) {
                open += "<Size>";
                close += "</Size>";
            }
            return open + close + "</PanelLayout>";
        }(),
    };
    for (const std::string& damaged : cases) {
        // The deeply nested case is about 1.3 million characters long, so only its start goes into
        // the trace.
        SCOPED_TRACE(damaged.substr(0, 80));
        const fs::path file = dir.Path() / "Panel.xml";
        Spill(file, damaged);
        // Created anew per case, so the count of one error below belongs to this file alone.
        pagelift::test::LogCapture log;
        auto layout = XmlExtention::Read<PanelLayout>(file);
        // The cut-off case had already given 3 for this value. Getting 1920 shows that a failed
        // read keeps nothing from the part before the failure.
        EXPECT_EQ(layout->Size.x, 1920);
        EXPECT_EQ(layout->AnchorMin.y, 1);
        EXPECT_TRUE(log.Contains("Lỗi không đọc được file XML: "));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(Slurp(file), damaged);
        // A record from a failed read is not tied to the file, so writing it back cannot overwrite
        // the damaged original.
        EXPECT_EQ(XmlExtention::Write(*layout).Message(), "file not found");
    }
}

TEST_F(XmlExtentionTest, MissingElementsKeepTheConstructorValues)
{
    const fs::path file = dir.Path() / "Panel.xml";
    Spill(file, "<?xml version=\"1.0\"?><PanelLayout><Size><y>600</y></Size><Unknown>1</Unknown></PanelLayout>");
    auto layout = XmlExtention::Read<PanelLayout>(file);
    // Size is present but lacks x, so defaults survive inside a partly filled nested element as
    // well. The unknown element is skipped.
    EXPECT_EQ(layout->Size.x, 1920);
    EXPECT_EQ(layout->Size.y, 600);
    EXPECT_EQ(layout->AnchorMin.y, 1);
}

TEST_F(XmlExtentionTest, WriteFailures)
{
    PanelLayout layout;
    EXPECT_TRUE(XmlExtention::Write(layout)) << "before any read, writing back does nothing";
    EXPECT_FALSE(fs::exists(dir.Path() / "Panel.xml"));
    EXPECT_EQ(XmlExtention::Write(layout, fs::path()).Message(), "File Not Empty");
    // This read ties a different record to a file. From then on, writing the untied layout without
    // a path fails, where before any read it succeeded and did nothing.
    auto read = XmlExtention::Read<PanelLayout>(dir.Path() / "Panel.xml");
    EXPECT_EQ(XmlExtention::Write(layout).Message(), "file not found");
}

TEST_F(XmlExtentionTest, ADeadRecordsFileIsNotTakenByTheNextRecord)
{
    auto first = XmlExtention::Read<PanelLayout>(dir.Path() / "A.xml");
    first.reset();
    // The allocator usually hands the same address to the next record.
    auto second = XmlExtention::Read<PanelLayout>(dir.Path() / "B.xml");
    // If the entry for the destroyed record stayed under its address, this write could land in
    // A.xml. Reading both files back shows that only B.xml changed.
    second->Size.x = 5;
    ASSERT_TRUE(XmlExtention::Write(*second));
    EXPECT_EQ(XmlExtention::Read<PanelLayout>(dir.Path() / "B.xml")->Size.x, 5);
    EXPECT_EQ(XmlExtention::Read<PanelLayout>(dir.Path() / "A.xml")->Size.x, 1920);
}

TEST_F(XmlExtentionTest, EveryFieldKindRoundTripsAsText)
{
    PlayerCard card;
    // These characters are markup in XML and must be escaped to come back unchanged.
    card.name = "Lan <&> Anh";
    card.score = -42;
    card.ratio = 0.1f;
    card.active = false;
    // Neither 3e-7f nor 0.1f is exact in binary, so the text needs enough digits for the exact
    // comparison below to hold.
    card.place = { -1.5f, 3e-7f };
    card.marks = { 3, 1, 2 };
    const std::string text = XmlExtention::SerializeObject(card);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_NE(text.find("  <marks>\r\n    <int>3</int>"), std::string::npos) << text;
    EXPECT_EQ(XmlExtention::ReadContent<PlayerCard>(text), card);
    EXPECT_EQ(XmlExtention::ReadContent<PlayerCard>(""), PlayerCard {});
    EXPECT_EQ(XmlExtention::ReadContent<PlayerCard>("<PlayerCard><score>x</score>"), PlayerCard {});
}

TEST_F(XmlExtentionTest, LineBreaksInTextSurviveBothFileForms)
{
    const fs::path plain = dir.Path() / "card.xml";
    const fs::path enciphered = dir.Path() / "card.dat";
    // An XML parser turns a raw CR, or a CR LF pair, into a single LF, so carriage returns survive
    // only if written escaped. The name made solely of line breaks must not be dropped as blank
    // space.
    for (const std::string name : { "a\r\nb", "a\rb", "a\nb", "\r\n\r\n", "end\r" }) {
        PlayerCard card;
        card.name = name;
        ASSERT_TRUE(XmlExtention::Write(card, plain));
        ASSERT_TRUE(XmlExtention::Write(card, "room-key", enciphered));
        EXPECT_EQ(XmlExtention::Read<PlayerCard>(plain)->name, name);
        EXPECT_EQ(XmlExtention::Read<PlayerCard>(enciphered, "room-key")->name, name);
    }
}

TEST_F(XmlExtentionTest, EncryptedRoundTripWrongKeyEmptyAndMissingFiles)
{
    const fs::path file = dir.Path() / "card.dat";
    PlayerCard card;
    card.name = "Minh";
    card.marks = { 9 };
    ASSERT_TRUE(XmlExtention::Write(card, "room-key", file));
    EXPECT_EQ(Slurp(file).find("Minh"), std::string::npos);
    EXPECT_EQ(*XmlExtention::Read<PlayerCard>(file, "room-key"), card);

    pagelift::test::LogCapture log;
    // A wrong key gives null, not a default record, and is logged as information, not as an error.
    EXPECT_EQ(XmlExtention::Read<PlayerCard>(file, "other-key"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Info), 1);
    EXPECT_FALSE(log.Contains("room-key"));

    // An empty enciphered file also gives null, and the read deletes it.
    Spill(file, "");
    EXPECT_EQ(XmlExtention::Read<PlayerCard>(file, "room-key"), nullptr);
    EXPECT_FALSE(fs::exists(file));

    // Unlike the plain form, a missing enciphered file gives defaults without being created, and
    // writing does not create a missing folder.
    EXPECT_EQ(*XmlExtention::Read<PlayerCard>(dir.Path() / "none.dat", "room-key"), PlayerCard {});
    EXPECT_FALSE(fs::exists(dir.Path() / "none.dat"));
    EXPECT_FALSE(XmlExtention::Write(card, "room-key", dir.Path() / "no-folder" / "card.dat"));
}

// The key and cipher are built independently with the openssl tool: the
// key is the ASCII of md5(pass phrase + key) as hex, the padding zero bytes.
class EncryptedFileCompatibility : public XmlExtentionTest {
protected:
    std::string KeyHex(const std::string& key)
    {
        // The first 32 characters of the digest line are the hex digest. Those characters
        // themselves are the 32 key bytes, so xxd turns them into the 64 hex digits that -K
        // expects. Using printf avoids a trailing newline, which would change the digest.
        return Shell("printf '%s' 'Kp$Wq8Zr4" + key + "' | openssl md5 -r | cut -c1-32 | tr -d '\\n' | xxd -p -c 64 | tr -d '\\n'");
    }
    std::string OpensslEnc(const std::string& direction, const fs::path& in, const std::string& key)
    {
        // With -nopad openssl neither strips nor adds padding: deciphering shows the zero bytes,
        // and enciphering needs input in whole blocks of 16.
        return Shell("openssl enc " + direction + " -aes-256-cbc -nopad -K " + KeyHex(key)
            + " -iv 9e4b27c5d8a3f16b0c7e52d94a1fb863 -in '" + in.string() + "'");
    }
};

TEST_F(EncryptedFileCompatibility, OpensslDeciphersWhatTheAppWrote)
{
    const fs::path file = dir.Path() / "layout.dat";
    ASSERT_TRUE(XmlExtention::Write(PanelLayout {}, "k1", file));
    // The enciphered form holds compact XML without line breaks, and its root carries two
    // namespace attributes that the plain form lacks.
    const std::string expected = Bom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<PanelLayout xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<AnchorMin><x>0</x><y>1</y></AnchorMin><Size><x>1920</x><y>1080</y></Size>"
        "<Rotation><x>0</x><y>0</y><z>0</z></Rotation></PanelLayout>";
    std::string padded = expected;
    // Rounds up to a multiple of 16: 33 bytes become 48, while 32 stay 32 and gain no extra block.
    padded.resize((expected.size() + 15) / 16 * 16, '\0');
    EXPECT_EQ(OpensslEnc("-d", file, "k1"), padded);
}

TEST_F(EncryptedFileCompatibility, AppReadsWhatOpensslEnciphered)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><PanelLayout><Size><x>800</x></Size>";
    std::string zeroPadded = head + "</PanelLayout>";
    // Adds at least one zero byte. Here 88 bytes of text become 96, eight of them padding.
    zeroPadded.resize(zeroPadded.size() / 16 * 16 + 16, '\0');
    // A plaintext that fills its last block exactly has no padding at all.
    std::string blockFilling = head;
    // The 14 is the length of the closing tag added afterwards. The head has 74 characters, so
    // eight spaces bring the total to 96.
    while ((blockFilling.size() + 14) % 16 != 0)
        blockFilling += ' ';
    blockFilling += "</PanelLayout>";

    for (const std::string& plain : { zeroPadded, blockFilling }) {
        const fs::path source = dir.Path() / "plain.xml";
        Spill(source, plain);
        const fs::path file = dir.Path() / "layout.dat";
        Spill(file, OpensslEnc("-e", source, "k2"));
        auto layout = XmlExtention::Read<PanelLayout>(file, "k2");
        ASSERT_NE(layout, nullptr) << plain.size();
        EXPECT_EQ(layout->Size.x, 800);
        EXPECT_EQ(layout->Size.y, 1080);
    }
}

} // namespace
} // namespace pagelift::plugin
