/*
 * Collects named byte buffers in memory and writes them out as one zip. Add checks and stores each
 * entry, AddFolder feeds it files from disk, and Write hands the list to libzip through AddEntry.
 * Names are lower-cased and checked in Add, by the same rule AssetArchive applies on opening.
 * Write leaves entries_ as it is, so the same set can be written more than once.
 */
#include "engine/io/AssetArchiveWriter.h"

#include "engine/core/Log.h"
#include "engine/io/AssetArchive.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace pagelift {

namespace {

constexpr const char* Tag = "AssetArchiveWriter";
// 2026-01-01 00:00 local: any fixed time keeps the output reproducible.
constexpr time_t FixedTime = 1767225600;

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Expects a lower-case path, which Add ensures; "photo.jpeg" matches none of the three and is
// deflated.
bool AlreadyPacked(std::string_view path)
{
    for (std::string_view ext : { ".png", ".jpg", ".ogg" }) {
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext)
            return true;
    }
    return false;
}

bool AddEntry(zip_t* zip, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The 0 leaves the buffer with the caller. libzip reads it when the zip is closed, so `bytes`
    // must live until then.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!source)
        return false;
    zip_int64_t index = zip_file_add(zip, path.c_str(), source, ZIP_FL_ENC_UTF_8);
    // zip_file_add takes the source over only when it succeeds.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    auto at = static_cast<zip_uint64_t>(index);
    // Pictures and Ogg audio are compressed already; deflating them again costs time on load for nothing.
    zip_int32_t method = AlreadyPacked(path) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    return zip_set_file_compression(zip, at, method, 9) == 0 && zip_file_set_mtime(zip, at, FixedTime, 0) == 0;
}

} // namespace

bool AssetArchiveWriter::Add(std::string_view path, std::vector<std::uint8_t> bytes)
{
    std::string name = LowerAscii(path);
    // A name ending in '/' is refused because the reader takes it for a folder and would not list
    // it. back() runs only when no problem was found, so the name is not empty.
    if (auto problem = AssetArchive::EntryNameProblem(name); problem || name.back() == '/') {
        Log::Error(Tag, "cannot add \"" + name + "\": " + (problem ? *problem : "folder name"));
        return false;
    }
    bool taken = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == name; });
    if (taken) {
        Log::Error(Tag, "cannot add \"" + name + "\": duplicate name");
        return false;
    }
    entries_.push_back({std::move(name), std::move(bytes)});
    return true;
}

bool AssetArchiveWriter::AddFolder(const std::filesystem::path& folder, std::string_view prefix)
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error); !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    if (error) {
        Log::Error(Tag, "cannot list " + folder.string() + ": " + error.message());
        return false;
    }
    // Directory order is unspecified; sorting keeps the entry order the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string relative = std::filesystem::relative(file, folder).generic_string();
        // An empty prefix must not add its slash: "/dog.glb" would be refused as an absolute path.
        std::string path = prefix.empty() ? relative : std::string(prefix) + "/" + relative;
        // A file that could not be opened has failbit set without eofbit.
        if (!in.good() && !in.eof()) {
            Log::Error(Tag, "cannot read " + file.string());
            return false;
        }
        if (!Add(path, std::move(bytes)))
            return false;
    }
    return true;
}

bool AssetArchiveWriter::Write(const std::filesystem::path& out) const
{
    // libzip writes no file at all for an archive without entries.
    if (entries_.empty()) {
        Log::Error(Tag, "nothing to pack into " + out.string());
        return false;
    }
    std::filesystem::path temporary = out;
    temporary += ".part";
    std::error_code ignored;
    // ZIP_EXCL makes zip_open fail on an existing file, so one left by an earlier run goes first.
    std::filesystem::remove(temporary, ignored);
    int code = 0;
    zip_t* zip = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip) {
        Log::Error(Tag, "cannot create " + temporary.string() + " (libzip error " + std::to_string(code) + ")");
        return false;
    }
    for (const Entry& entry : entries_) {
        if (!AddEntry(zip, entry.path, entry.bytes)) {
            Log::Error(Tag, "cannot add \"" + entry.path + "\": " + zip_strerror(zip));
            zip_discard(zip);
            return false;
        }
    }
    // The packing and writing happen in zip_close. On failure the zip stays open, so it is
    // discarded once its message has been read.
    if (zip_close(zip) != 0) {
        Log::Error(Tag, "cannot write " + temporary.string() + ": " + zip_strerror(zip));
        zip_discard(zip);
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::filesystem::rename(temporary, out, ignored);
    // rename clears the code on success, so an error left by remove above does not count here.
    if (ignored) {
        Log::Error(Tag, "cannot rename into " + out.string() + ": " + ignored.message());
        return false;
    }
    return true;
}

} // namespace pagelift
