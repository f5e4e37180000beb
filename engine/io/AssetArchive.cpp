/*
 * Opens a zip from disk or memory and serves its files by path or bare name. Open and OpenMemory
 * both end in Adopt, which runs IndexEntries once; an archive it refuses is destroyed before a
 * caller sees it. After that entries_ and paths_ do not change, and Resolve and Read look names up
 * through Find. Read needs the zip handle but Resolve does not, so the listing stays usable after
 * Release.
 */
#include "engine/io/AssetArchive.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace pagelift {

namespace {

constexpr const char* Tag = "AssetArchive";

// Only A to Z change, whatever the locale, so the bytes of non-ASCII UTF-8 names pass through
// untouched.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// The message is copied before zip_error_fini, which may free it; `error` must not be used
// afterwards without a new init.
std::string ZipErrorText(zip_error_t& error)
{
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

// Owns the zip. zip_discard closes it without writing anything back.
struct AssetArchive::Handle {
    zip_t* zip = nullptr;
    ~Handle()
    {
        if (zip)
            zip_discard(zip);
    }
};

AssetArchive::AssetArchive(std::unique_ptr<Handle> handle, std::string label)
    : handle_(std::move(handle)), label_(std::move(label))
{
}

// Defaulted here, where Handle is complete, because unique_ptr needs the full type to delete it.
AssetArchive::~AssetArchive() = default;

std::unique_ptr<AssetArchive> AssetArchive::Open(const std::filesystem::path& path, const AssetArchiveLimits& limits)
{
    // libzip reads an empty file as an empty archive; here it is a broken download.
    std::error_code sizeError;
    // A missing file sets sizeError and goes on to zip_open, which supplies the message.
    if (std::filesystem::file_size(path, sizeError) == 0 && !sizeError) {
        Log::Error(Tag, "cannot open " + path.string() + ": empty file");
        return nullptr;
    }
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Log::Error(Tag, "cannot open " + path.string() + ": " + ZipErrorText(error));
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->zip = zip;
    return Adopt(std::move(handle), path.string(), limits);
}

std::unique_ptr<AssetArchive> AssetArchive::OpenMemory(std::vector<std::uint8_t> bytes, const AssetArchiveLimits& limits)
{
    if (bytes.empty()) {
        Log::Error(Tag, "cannot open archive in memory: no bytes");
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The source owns a copy (freed by libzip), so the archive does not depend on the caller's buffer.
    void* copy = std::malloc(bytes.size());
    if (!copy)
        return nullptr;
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(copy));
    // The 1 hands the buffer to libzip, which releases it with free(), hence malloc above. If the
    // call fails, the buffer is still ours.
    zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &error);
    if (!source)
        std::free(copy);
    if (!source) {
        Log::Error(Tag, "cannot read archive in memory: " + ZipErrorText(error));
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // The archive takes over the source only on success, so a failed open must free it here.
    if (!zip) {
        zip_source_free(source);
        Log::Error(Tag, "cannot open archive in memory: " + ZipErrorText(error));
        return nullptr;
    }
    zip_error_fini(&error);
    auto handle = std::make_unique<Handle>();
    handle->zip = zip;
    return Adopt(std::move(handle), "(memory)", limits);
}

void AssetArchive::OpenAsync(std::filesystem::path path, MainThreadQueue& queue,
    std::function<void(std::unique_ptr<AssetArchive>)> done, AssetArchiveLimits limits)
{
    // The worker opens and indexes; `done` is called only by the returned function, with null when
    // opening failed.
    queue.RunOnWorker([path = std::move(path), done = std::move(done), limits]() -> std::function<void()> {
        // Shared, because a queued task must be copyable.
        auto archive = std::make_shared<std::unique_ptr<AssetArchive>>(Open(path, limits));
        return [done, archive] { done(std::move(*archive)); };
    });
}

std::unique_ptr<AssetArchive> AssetArchive::Adopt(std::unique_ptr<Handle> handle, std::string label, const AssetArchiveLimits& limits)
{
    std::unique_ptr<AssetArchive> archive(new AssetArchive(std::move(handle), std::move(label)));
    // On refusal `archive` goes out of scope and its handle closes the zip.
    if (!archive->IndexEntries(limits))
        return nullptr;
    return archive;
}

std::optional<std::string> AssetArchive::EntryNameProblem(std::string_view name)
{
    if (name.empty())
        return "empty name";
    if (name.front() == '/' || (name.size() > 1 && name[1] == ':'))
        return "absolute path";
    for (unsigned char c : name) {
        if (c == '\\')
            return "backslash in path";
        if (c < 0x20 || c == 0x7f)
            return "control character in path";
    }
    std::size_t start = 0;
    // `<=` visits the empty part after a trailing slash. For "assets/" that part ends at
    // name.size() and is allowed as a folder name, while the one inside "a//b" ends earlier and is
    // refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return "\"..\" in path";
        if ((part.empty() || part == ".") && end != name.size())
            return "empty or \".\" part in path";
        start = end + 1;
    }
    return std::nullopt;
}

bool AssetArchive::IndexEntries(const AssetArchiveLimits& limits)
{
    zip_int64_t count = zip_get_num_entries(handle_->zip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        Log::Error(Tag, label_ + ": refused, " + std::to_string(count) + " entries");
        return false;
    }
    std::set<std::string, std::less<>> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(handle_->zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            Log::Error(Tag, label_ + ": refused, entry " + std::to_string(i) + " cannot be read");
            return false;
        }
        // Lower-casing comes before the duplicate check, so Dog.png and dog.png clash.
        std::string name = Lower(stat.name);
        auto refuse = [&](const std::string& why) {
            Log::Error(Tag, label_ + ": refused, entry \"" + name + "\": " + why);
            return false;
        };
        if (auto problem = EntryNameProblem(name))
            return refuse(*problem);
        if (!seen.insert(name).second)
            return refuse("duplicate name");
        // Folders pass the name checks but are not listed. back() is valid because an empty name
        // was refused above.
        if (name.back() == '/')
            continue;
        if (stat.size > limits.maxEntrySize)
            return refuse("unpacks to " + std::to_string(stat.size) + " bytes, over the bound");
        // With the default limits, 2 MiB packed into 8 KiB is refused: 2097152 is more than 200 *
        // 8192 = 1638400. A packed size of 0 counts as 1.
        if (stat.size > limits.ratioFloor && static_cast<double>(stat.size) > limits.maxRatio * static_cast<double>(std::max<zip_uint64_t>(stat.comp_size, 1)))
            return refuse("compression ratio of a zip bomb");
        // Each size is already within maxEntrySize, so with the default limits the check below
        // stops the sum long before it could overflow.
        unpackedSize_ += stat.size;
        if (unpackedSize_ > limits.maxTotalSize)
            return refuse("archive unpacks to more than " + std::to_string(limits.maxTotalSize) + " bytes");
        // The zip index is kept because skipped folders can make it differ from the position in
        // entries_.
        entries_.push_back({name, BareName(name), static_cast<std::uint64_t>(i), stat.size});
        paths_.push_back(name);
    }
    return true;
}

std::string AssetArchive::BareName(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "a.tar.gz" gives "a.tar"; a leading dot does not start an extension, so ".cfg" stays whole.
    std::size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

const AssetArchive::Entry* AssetArchive::Find(std::string_view pathOrName) const
{
    std::string key = Lower(pathOrName);
    // Full paths are tried over the whole list first, so asking for "dog" finds an entry "dog"
    // even when "ui/dog.png" comes earlier.
    for (const Entry& entry : entries_) {
        if (entry.path == key)
            return &entry;
    }
    for (const Entry& entry : entries_) {
        if (entry.bareName == key)
            return &entry;
    }
    return nullptr;
}

std::optional<std::string> AssetArchive::Resolve(std::string_view pathOrName) const
{
    const Entry* entry = Find(pathOrName);
    if (!entry)
        return std::nullopt;
    return entry->path;
}

std::optional<std::vector<std::uint8_t>> AssetArchive::Read(std::string_view pathOrName) const
{
    const Entry* entry = Find(pathOrName);
    if (!entry) {
        Log::Error(Tag, label_ + ": no asset \"" + std::string(pathOrName) + "\"");
        return std::nullopt;
    }
    if (!handle_) {
        Log::Error(Tag, label_ + ": released, cannot read \"" + entry->path + "\"");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(handle_->zip, entry->index, 0);
    if (!file) {
        Log::Error(Tag, label_ + ": cannot open \"" + entry->path + "\": " + zip_strerror(handle_->zip));
        return std::nullopt;
    }
    // One byte more than listed, so an entry that unpacks longer than its
    // header says is caught rather than silently cut.
    std::vector<std::uint8_t> bytes(entry->size + 1);
    // For an entry listed as 100 bytes, 101 are asked for: getting 101 means it is longer than
    // listed, getting 60 that it ends early.
    zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
    // Copied before zip_fclose, which frees the error text with the file.
    std::string fileError = got < 0 ? zip_file_strerror(file) : "";
    zip_fclose(file);
    if (got < 0 || static_cast<std::uint64_t>(got) != entry->size) {
        Log::Error(Tag, label_ + ": \"" + entry->path + "\" is damaged" + (fileError.empty() ? "" : ": " + fileError));
        return std::nullopt;
    }
    bytes.resize(entry->size);
    return bytes;
}

void AssetArchive::Release()
{
    handle_.reset();
}

} // namespace pagelift
