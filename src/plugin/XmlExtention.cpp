/*
 * Non-template half of the record store: file access, enciphering, and the map from a record's
 * address to its file. The templates in the header turn records into text and pass it here to be
 * written, or take back text to parse. A read calls CreateMap first and Remember last; writing a
 * record back without a path then looks it up through FileOf. The map and the cipher settings are
 * function-local statics shared by the whole process.
 */
#include "src/plugin/XmlExtention.h"

#include "engine/core/MainThread.h"
#include "src/shell/DebugUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_map>

namespace pagelift::plugin {

namespace {

// The weak reference does not keep the record alive; it only shows whether the address used as the
// key still belongs to a living record.
struct MappedFile {
    std::weak_ptr<const void> record;
    std::filesystem::path file;
};

// An absent map means that nothing has been read yet, which differs from an empty one: writing a
// record back without a path succeeds silently in the first case and fails with "file not found"
// in the second.
std::optional<std::unordered_map<const void*, MappedFile>>& FileMap()
{
    static std::optional<std::unordered_map<const void*, MappedFile>> map;
    return map;
}

XmlCipherSettings& CipherSettings()
{
    // The environment is read once, on first use; later changes to it go unnoticed.
    static XmlCipherSettings settings = XmlCipherSettings::FromEnvironment();
    return settings;
}

// Writes beside the file and renames into place, so a crash never leaves a
// half-written record file behind.
Status WriteWhole(const std::filesystem::path& file, const std::string& bytes)
{
    // Appending to the whole name turns "a.xml" into "a.xml.tmp" in the same folder, so the rename
    // does not cross file systems.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk may only show up here; the stream is
        // therefore tested after the close, not after the write.
        out.close();
        if (!out)
            return Status::Failure("could not write " + temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return Status::Failure("could not replace " + file.string() + ": " + error.message());
    }
    return Status::Ok();
}

} // namespace

// Applies from the next enciphered read or write, since each builds its cipher from these
// settings. Reset leaves them in place.
void XmlExtention::SetCipherSettings(const XmlCipherSettings& settings) { CipherSettings() = settings; }

void XmlExtention::Reset() { FileMap().reset(); }

// Every file read and write passes through one of these four.
void XmlExtention::CreateMap()
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (!FileMap())
        FileMap().emplace();
}

bool XmlExtention::MapExists()
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    return FileMap().has_value();
}

void XmlExtention::Remember(const std::shared_ptr<const void>& record, const std::filesystem::path& file)
{
    // The map must exist, as dereferencing an empty optional is undefined; both Read templates
    // call CreateMap first.
    auto& map = *FileMap();
    auto found = map.find(record.get());
    // The first file recorded for a live record stays; an entry left by a
    // dead record at the same address is stale.
    if (found != map.end() && !found->second.record.expired())
        return;
    map[record.get()] = MappedFile { record, file };
    // Entries of dead records are dropped now and then, so a process that
    // reads many records does not keep one entry for each.
    static std::size_t pruneAt = 64;
    if (map.size() >= pruneAt) {
        std::erase_if(map, [](const auto& entry) { return entry.second.record.expired(); });
        // Doubling the threshold keeps sweeps rare as the map grows: 50 survivors put the next
        // sweep at 100 entries, while 10 leave it at 64.
        pruneAt = std::max<std::size_t>(64, map.size() * 2);
    }
}

std::optional<std::filesystem::path> XmlExtention::FileOf(const void* record)
{
    const auto& map = *FileMap();
    const auto found = map.find(record);
    if (found == map.end() || found->second.record.expired())
        return std::nullopt;
    return found->second.file;
}

Expected<std::string> XmlExtention::ReadBytes(const std::filesystem::path& file)
{
    // Binary mode keeps "\r\n" and enciphered bytes exactly as stored on platforms that translate
    // text.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Expected<std::string>::Failure("could not open " + file.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return Expected<std::string>::Failure("could not read " + file.string());
    return bytes;
}

Status XmlExtention::WritePlain(const std::string& bytes, const std::filesystem::path& file)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return Status::Failure("could not create the folder of " + file.string() + ": " + error.message());
    return WriteWhole(file, bytes);
}

Expected<std::string> XmlExtention::ReadEnciphered(const std::filesystem::path& file, std::string_view key)
{
    const Expected<std::string> bytes = ReadBytes(file);
    if (!bytes) {
        ReportUndeciphered(bytes.Error());
        return bytes;
    }
    // Handled before deciphering and without a log line. Once the file is gone, the next read
    // takes it as missing and gives a fresh record instead of null.
    if (bytes.Value().empty()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return Expected<std::string>::Failure("empty file");
    }
    Expected<std::string> plain = XmlCipher(CipherSettings()).Decipher(bytes.Value(), key);
    if (!plain)
        ReportUndeciphered(plain.Error());
    return plain;
}

Status XmlExtention::WriteEnciphered(const std::string& plain, std::string_view key, const std::filesystem::path& file)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (file.empty())
        return Status::Failure("File Not Empty");
    // A bare file name has an empty parent path, which is not a directory, so the current folder
    // stands in for it.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder))
        return Status::Failure("Could not find a part of the path '" + file.string() + "'");
    // Enciphering comes before the file is touched, so a failure here leaves the previous contents
    // in place.
    const Expected<std::string> enciphered = XmlCipher(CipherSettings()).Encipher(plain, key);
    if (!enciphered)
        return Status::Failure(enciphered.Error());
    return WriteWhole(file, enciphered.Value());
}

void XmlExtention::ReportUnreadable(const std::string& failure)
{
    DebugUtils::PrintLog(TAG, "Read", "Lỗi không đọc được file XML: " + failure, DebugUtils::LogType::Error);
}

void XmlExtention::ReportUndeciphered(const std::string& failure)
{
    DebugUtils::PrintLog(TAG, "Read", failure);
}

void XmlExtention::ReportUnwritten(const std::filesystem::path& file, const std::string& failure)
{
    DebugUtils::PrintLog(TAG, "Read", "could not create " + file.string() + ": " + failure, DebugUtils::LogType::Error);
}

} // namespace pagelift::plugin
