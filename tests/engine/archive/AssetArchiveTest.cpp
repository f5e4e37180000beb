/*
 * Checks packing, opening and reading of asset archives, which are zip files whose entries are
 * looked up by lower-case names. Pack builds good archives through AssetArchiveWriter, and
 * WriteRawZip builds ones the writer would refuse. AssetArchive then opens them from a file, from
 * memory, or in the background with the answer coming through a MainThreadQueue. Refusals look
 * alike to the caller and differ in the logged reason, so the log is cleared where an earlier
 * message could match.
 */
#include "engine/io/AssetArchive.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/AssetArchiveWriter.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace pagelift {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes a zip with libzip directly, so a test can hold names and contents
// our own writer would refuse.
void WriteRawZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries)
{
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
        // zip_close, so the entries must stay alive and unchanged until then; copies made inside
        // this loop would be gone by that point.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        // ZIP_FL_OVERWRITE is left out on purpose: a second add of a name fails in libzip,
        // so duplicates are made by renaming below.
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
    }
    ASSERT_EQ(zip_close(zip), 0);
}

class AssetArchiveTest : public ::testing::Test {
protected:
    // The file name is the same on each call, so a second Pack in a test replaces the first
    // archive. EXPECT is used because ASSERT needs a function that returns void.
    std::filesystem::path Pack(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        AssetArchiveWriter writer;
        for (const auto& [name, text] : entries)
            EXPECT_TRUE(writer.Add(name, Bytes(text)));
        auto out = dir.Path() / "android_bundle_test.thmarc";
        EXPECT_TRUE(writer.Write(out));
        return out;
    }

    test::TempDir dir;
    test::LogCapture log;
};

TEST_F(AssetArchiveTest, ListsInArchiveOrderAndFindsByPathOrBareName)
{
    auto path = Pack({
        {"Assets/Theme/Model/Default/Dog.glb", "dog model"},
        {"assets/theme/model/default/dog_animator.json", "{}"},
        {"assets/theme/samples/dog_sample_blue_sky.png", "png"},
        {"assets/theme/ui/backgroundmusic.ogg", "ogg"},
        {"assets/theme/other/dog.txt", "second dog"},
    });
    auto archive = AssetArchive::Open(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->AssetPaths(), (std::vector<std::string> {
        "assets/theme/model/default/dog.glb",
        "assets/theme/model/default/dog_animator.json",
        "assets/theme/samples/dog_sample_blue_sky.png",
        "assets/theme/ui/backgroundmusic.ogg",
        "assets/theme/other/dog.txt",
    }));

    struct Case {
        const char* query;
        const char* path;
    } cases[] = {
        {"assets/theme/ui/backgroundmusic.ogg", "assets/theme/ui/backgroundmusic.ogg"},
        {"BackgroundMusic", "assets/theme/ui/backgroundmusic.ogg"},
        {"dog", "assets/theme/model/default/dog.glb"}, // the first of two with that bare name
        {"assets/theme/other/dog.txt", "assets/theme/other/dog.txt"},
        {"dog_sample_blue_sky", "assets/theme/samples/dog_sample_blue_sky.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive->Resolve(c.query), c.path) << c.query;
    EXPECT_FALSE(archive->Contains("cat"));
    // A bare name is the file name without folders and extension. This query is neither that nor a
    // full path, so it is not found.
    EXPECT_FALSE(archive->Contains("backgroundmusic.ogg"));

    EXPECT_EQ(archive->Read("dog"), Bytes("dog model"));
    EXPECT_EQ(archive->Read("assets/theme/other/dog.txt"), Bytes("second dog"));
    // The lengths of the five texts in archive order, 27 bytes before packing.
    EXPECT_EQ(archive->UnpackedSize(), 9u + 2 + 3 + 3 + 10);
}

TEST_F(AssetArchiveTest, ReleaseKeepsWhatWasReadAndRefusesFurtherReads)
{
    auto archive = AssetArchive::Open(Pack({{"a/music.wav", "RIFF"}}));
    ASSERT_TRUE(archive);
    // Read before the release, because these bytes must outlive it. The list of names survives
    // too, so Contains still answers while Read gives nothing.
    auto kept = archive->Read("music");
    archive->Release();
    EXPECT_FALSE(archive->IsOpen());
    EXPECT_EQ(kept, Bytes("RIFF"));
    EXPECT_TRUE(archive->Contains("music"));
    EXPECT_FALSE(archive->Read("music"));
    EXPECT_TRUE(log.Contains("released"));
    EXPECT_FALSE(archive->Read("nothing"));
    EXPECT_TRUE(log.Contains("no asset \"nothing\""));
}

TEST_F(AssetArchiveTest, SameInputGivesSameBytesAndOpensFromMemoryAndAsync)
{
    // The first archive is read into memory before the second Pack overwrites its file.
    auto first = ReadFile(Pack({{"a/one.txt", "1"}, {"a/two.png", "22"}}));
    auto second = ReadFile(Pack({{"a/one.txt", "1"}, {"a/two.png", "22"}}));
    EXPECT_EQ(first, second);

    auto fromMemory = AssetArchive::OpenMemory(first);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->Read("two"), Bytes("22"));

    // The opened archive comes back through the queue, on the thread that drains it.
    MainThreadQueue queue;
    std::unique_ptr<AssetArchive> opened;
    std::thread::id deliveredOn;
    bool arrived = false;
    AssetArchive::OpenAsync(dir.Path() / "android_bundle_test.thmarc", queue, [&](std::unique_ptr<AssetArchive> archive) {
        opened = std::move(archive);
        deliveredOn = std::this_thread::get_id();
        arrived = true;
    });
    // The answer may not be queued yet when Drain runs, so draining is repeated. The callback runs
    // inside Drain on this thread, so a plain bool is enough for arrived.
    while (!arrived)
        queue.Drain();
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Read("one"), Bytes("1"));

    // A missing file arrives as none; a queue dropped before its workers
    // finish waits for them instead of leaving them a dangling queue.
    {
        MainThreadQueue dropped;
        // This queue is never drained, so its callback must not run, not even while the queue is
        // destroyed.
        AssetArchive::OpenAsync(dir.Path() / "absent.thmarc", dropped, [&](std::unique_ptr<AssetArchive>) { FAIL(); });
    }
    MainThreadQueue again;
    // Still true from the first open; without the reset the loop below would end before the answer
    // came.
    arrived = false;
    AssetArchive::OpenAsync(dir.Path() / "absent.thmarc", again, [&](std::unique_ptr<AssetArchive> archive) {
        EXPECT_FALSE(archive);
        arrived = true;
    });
    while (!arrived)
        again.Drain();
}

TEST_F(AssetArchiveTest, RefusesHostileEntries)
{
    // 4 << 20 is 4194304 bytes. Deflate shrinks zeros about a thousandfold, to some 4 KB, so a
    // tiny file unpacks to a large entry.
    std::vector<std::uint8_t> zeros(4u << 20, 0);
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
        const char* reason;
    } cases[] = {
        {"absolute", {{"/etc/passwd", Bytes("x")}}, "absolute path"},
        {"drive", {{"c:/windows/x", Bytes("x")}}, "absolute path"},
        {"dotdot", {{"assets/../../escape.txt", Bytes("x")}}, "\"..\""},
        {"backslash", {{"assets\\..\\x.txt", Bytes("x")}}, "backslash"},
        {"duplicate after lower case", {{"a/Dog.glb", Bytes("1")}, {"a/dog.glb", Bytes("2")}}, "duplicate name"},
        {"bomb", {{"a/zeros.bin", zeros}}, "zip bomb"},
    };
    for (const Case& c : cases) {
        auto path = dir.Path() / (std::string(c.label) + ".thmarc");
        // The raw writer matters for the duplicate case as well: Dog.glb and dog.glb are two names
        // to libzip and collide only once lower-cased.
        WriteRawZip(path, c.entries);
        log.Clear();
        EXPECT_FALSE(AssetArchive::Open(path)) << c.label;
        EXPECT_TRUE(log.Contains(c.reason)) << c.label;
    }

    auto big = dir.Path() / "big.thmarc";
    WriteRawZip(big, {{"a/big.bin", std::vector<std::uint8_t>(5000, 7)}});
    AssetArchiveLimits tight;
    // The entry holds 5000 bytes, so the entry bound of 4096 refuses it. At 8192 that bound passes
    // and the total bound of 4096 refuses instead. The default limits accept the same file, which
    // shows that only the bounds stood in the way.
    tight.maxEntrySize = 4096;
    EXPECT_FALSE(AssetArchive::Open(big, tight));
    EXPECT_TRUE(log.Contains("over the bound"));
    tight.maxEntrySize = 8192;
    tight.maxTotalSize = 4096;
    EXPECT_FALSE(AssetArchive::Open(big, tight));
    EXPECT_TRUE(AssetArchive::Open(big));
}

TEST_F(AssetArchiveTest, DamagedFilesGiveAnErrorNotACrash)
{
    std::string text(20000, 'a');
    std::uint32_t seed = 12345;
    for (char& c : text) {
        // The top byte picks one of 26 letters, and the fixed seed gives the same text on each
        // run. Such letters cannot pack below roughly 11000 bytes, while 20000 equal ones could
        // shrink to under 200 and leave the byte flipped below outside this entry.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>('a' + (seed >> 24) % 26);
    }
    auto good = ReadFile(Pack({{"a/text.txt", text}, {"a/other.txt", "other"}}));

    EXPECT_FALSE(AssetArchive::Open(dir.Path() / "missing.thmarc"));
    EXPECT_FALSE(AssetArchive::OpenMemory({}));
    EXPECT_FALSE(AssetArchive::OpenMemory(Bytes("not a zip at all, just text")));
    // A zip ends with a directory record of at least 22 bytes that is needed to open it, so even
    // losing the last 10 bytes makes the archive unreadable.
    for (std::size_t cut : {good.size() / 2, good.size() - 10, std::size_t {30}})
        EXPECT_FALSE(AssetArchive::OpenMemory({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)})) << cut;

    // A flipped byte inside the packed data: the archive opens, that entry's
    // read fails on its checksum or inflate, the other entry still reads.
    auto flipped = good;
    // The text is the first entry, and its header takes 30 bytes plus 10 for the name, so byte 200
    // falls well inside the packed text and leaves the directory at the end whole.
    flipped[200] ^= 0x5a;
    auto archive = AssetArchive::OpenMemory(flipped);
    ASSERT_TRUE(archive);
    log.Clear();
    EXPECT_FALSE(archive->Read("text"));
    EXPECT_TRUE(log.Contains("damaged"));
    EXPECT_EQ(archive->Read("other"), Bytes("other"));
}

TEST_F(AssetArchiveTest, WriterRefusesBadNamesAndPacksFolders)
{
    AssetArchiveWriter writer;
    for (const char* bad : {"", "/abs.txt", "a/../b.txt", "a//b.txt", "a/", "a\\b"})
        EXPECT_FALSE(writer.Add(bad, Bytes("x"))) << bad;
    EXPECT_TRUE(writer.Add("A/Sea Turtle.glb", Bytes("t")));
    // Differs from the name above only in case, so it counts as a duplicate and the count stays at
    // 1.
    EXPECT_FALSE(writer.Add("a/sea turtle.glb", Bytes("t")));
    EXPECT_EQ(writer.Count(), 1u);
    EXPECT_FALSE(AssetArchiveWriter {}.Write(dir.Path() / "empty.thmarc"));

    std::filesystem::create_directories(dir.Path() / "src/Model/Default");
    WriteFile(dir.Path() / "src/Model/Default/Cat.glb", Bytes("cat"));
    WriteFile(dir.Path() / "src/backgroundmenu.png", Bytes("menu"));
    AssetArchiveWriter folder;
    ASSERT_TRUE(folder.AddFolder(dir.Path() / "src", "assets/theme"));
    ASSERT_TRUE(folder.Write(dir.Path() / "folder.thmarc"));
    auto archive = AssetArchive::Open(dir.Path() / "folder.thmarc");
    ASSERT_TRUE(archive);
    // Paths are relative to the folder, put behind the prefix and lower-cased. The order matches
    // the names as spelt on disk, where capital M (77) comes before b (98); sorted in lower case,
    // the menu picture would come first.
    EXPECT_EQ(archive->AssetPaths(), (std::vector<std::string> {"assets/theme/model/default/cat.glb", "assets/theme/backgroundmenu.png"}));
}

} // namespace
} // namespace pagelift
