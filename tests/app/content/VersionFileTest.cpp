/*
 * Checks the two file helpers of the theme content against real files in a temporary folder: the
 * name:version list and the saving, hashing and decoding of single files. Both are judged by the
 * exact bytes on disk as well as by what they return, and each case has a folder of its own, so no
 * state passes between them.
 */
#include "src/content/FileExtensiton.h"
#include "src/content/VersionFile.h"

#include "engine/gfx/ImageCodec.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pagelift {
namespace {

// Opens in binary mode so that line ends compare byte for byte. A missing file gives an empty
// string, not a failure.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(VersionFileTest, WritesReadsAndUpdatesInItsStoredForm)
{
    test::TempDir dir;
    // Nothing has made the folder "7" yet, so Write has to create it.
    std::filesystem::path path = dir.Path() / "7" / "version.txt";
    ASSERT_TRUE(VersionFile::Write(path, { { "android_bundle.thmarc", "3" }, { "database.xml", "2.0" } }));
    EXPECT_EQ(ReadText(path), "android_bundle.thmarc:3\ndatabase.xml:2.0\n");

    auto read = VersionFile::Read(path);
    EXPECT_EQ(read.Keys(), (std::vector<std::string> { "android_bundle.thmarc", "database.xml" }));
    EXPECT_EQ(*read.Find("database.xml"), "2.0");

    // A write that a killed process never finished left its temporary; the
    // next write clears it, and an unrelated file stays.
    std::ofstream(path.parent_path() / "version.txt.4242-1.part") << "android_bundle.thmarc:3\n";
    // A leftover of the same kind but named after another file, which an update of version.txt
    // must not touch.
    std::ofstream(path.parent_path() / "database.xml.4242-2.part") << "<half";
    ASSERT_TRUE(VersionFile::UpdateLine(path, "database.xml", "4"));
    // Updating a name that is not in the list succeeds and adds no line, as the text below shows.
    ASSERT_TRUE(VersionFile::UpdateLine(path, "absent.dat", "1"));
    EXPECT_EQ(ReadText(path), "android_bundle.thmarc:3\ndatabase.xml:4\n");
    EXPECT_FALSE(std::filesystem::exists(path.parent_path() / "version.txt.4242-1.part"));
    EXPECT_TRUE(std::filesystem::exists(path.parent_path() / "database.xml.4242-2.part"));
}

TEST(VersionFileTest, ReadsCarriageReturnsAndOddLinesWithoutFailing)
{
    test::TempDir dir;
    std::filesystem::path path = dir.Path() / "version.txt";
    // The \r is dropped from "1", a line without a colon gives no entry, ":orphan" has an empty
    // name, "2:x" ends at its second colon, and the later a.dat:9 loses to the first a.dat.
    std::ofstream(path, std::ios::binary) << "a.dat:1\r\nno colon\n\n:orphan\nb.dat:2:x\na.dat:9\n";
    auto read = VersionFile::Read(path);
    EXPECT_EQ(read.Keys(), (std::vector<std::string> { "a.dat", "", "b.dat" }));
    EXPECT_EQ(*read.Find("a.dat"), "1");
    EXPECT_EQ(*read.Find("b.dat"), "2");
    EXPECT_TRUE(VersionFile::Read(dir.Path() / "missing.txt").Empty());
}

TEST(FileExtensitonTest, SavesWholeFilesHashesAndDecodes)
{
    test::TempDir dir;
    std::filesystem::path file = dir.Path() / "a" / "file.bin";
    std::vector<std::uint8_t> abc = { 'a', 'b', 'c' };
    // No file is there yet, so there is no hash, as opposed to the hash of empty content.
    EXPECT_FALSE(FileExtensiton::md5(file));
    ASSERT_TRUE(FileExtensiton::SaveFile(abc, file, false));
    EXPECT_EQ(FileExtensiton::md5(file), "900150983cd24fb0d6963f7d28e17f72");
    std::vector<std::uint8_t> shorter = { 'x' };
    // The third argument decides whether an existing file may be replaced; a refusal returns false
    // and leaves the old bytes.
    EXPECT_FALSE(FileExtensiton::SaveFile(shorter, file, false)) << "kept without override";
    EXPECT_EQ(ReadText(file), "abc");
    ASSERT_TRUE(FileExtensiton::SaveFile(shorter, file, true));
    EXPECT_EQ(ReadText(file), "x") << "a longer earlier content is cut off";

    std::filesystem::path png = dir.Path() / "pic.png";
    // The picture is encoded on the spot, 3 wide and 2 high, so the width read back shows that it
    // was really decoded.
    ASSERT_TRUE(FileExtensiton::SaveFile(ImageCodec::EncodePng(Bitmap(3, 2, Rgba8 { 1, 2, 3, 255 })), png, true));
    TexturePtr texture = FileExtensiton::LoadTextureNative(png);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_FALSE(FileExtensiton::LoadTextureNative(file)) << "not a picture";
    EXPECT_FALSE(FileExtensiton::LoadTextureNative(dir.Path() / "missing.png"));
}

} // namespace
} // namespace pagelift
