#pragma once

#include "src/plugin/Record.h"
#include "src/plugin/RecordCodec.h"
#include "src/plugin/Status.h"
#include "src/plugin/XmlCipher.h"
#include "src/plugin/XmlRecordDocument.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pagelift::plugin {

// Stores records as XML files and reads them back, in two forms: plain
// (indented, "\r\n", with byte order mark and declaration) and encrypted
// (the same XML on one line, enciphered with AES-256-CBC).
//
// A record read from a file, or created for a missing one, is remembered with
// that file, so Write(record) can write it back without naming the file. The
// record is known by its identity, which is why reads hand out shared
// records: the entry lasts as long as the record does, and a new record at the
// address of a dead one is never taken for it.
//
// Main thread only: the file map is unguarded.
class XmlExtention {
public:
    static constexpr std::string_view TAG = "XmlExtention";

    // Reads a plain file; a missing file is created with a fresh record. An
    // unreadable file gives a fresh record (not remembered) and an error line,
    // and stays as it is.
    template <Record T>
    static std::shared_ptr<T> Read(const std::filesystem::path& file)
    {
        CreateMap();
        if (!std::filesystem::exists(file)) {
            auto record = std::make_shared<T>();
            Remember(record, file);
            if (const Status written = Write(*record, file); !written)
                ReportUnwritten(file, written.Message());
            return record;
        }
        const Expected<std::string> bytes = ReadBytes(file);
        auto record = bytes ? Parse<T>(bytes.Value()) : Expected<std::shared_ptr<T>>::Failure(bytes.Error());
        if (!record) {
            ReportUnreadable(record.Error());
            return std::make_shared<T>();
        }
        Remember(record.Value(), file);
        return record.Value();
    }

    // Writes a plain file, creating its folders; fails with "File Not Empty"
    // for an empty path.
    template <Record T>
    static Status Write(const T& overview, const std::filesystem::path& file)
    {
        if (file.empty())
            return Status::Failure("File Not Empty");
        return WritePlain(XmlRecordDocument::Write(ToRecordNode(overview), XmlRecordDocument::PlainFile()), file);
    }

    // Writes a record back to the file it was read from or created for; does
    // nothing before the first read, fails with "file not found" for a record
    // no read gave out.
    template <Record T>
    static Status Write(const T& overview)
    {
        if (!MapExists())
            return Status::Ok();
        const std::optional<std::filesystem::path> file = FileOf(&overview);
        if (!file || file->empty())
            return Status::Failure("file not found");
        return Write(overview, *file);
    }

    // Reads an encrypted file: a fresh record when it is missing, none (and
    // the file deleted) when it is empty, none and a log line when it cannot
    // be deciphered or read.
    template <Record T>
    static std::shared_ptr<T> Read(const std::filesystem::path& file, std::string_view key)
    {
        CreateMap();
        if (!std::filesystem::exists(file))
            return std::make_shared<T>();
        const Expected<std::string> plain = ReadEnciphered(file, key);
        if (!plain)
            return nullptr;
        auto record = Parse<T>(plain.Value());
        if (!record) {
            ReportUndeciphered(record.Error());
            return nullptr;
        }
        Remember(record.Value(), file);
        return record.Value();
    }

    // Writes an encrypted file; its folder must exist.
    template <Record T>
    static Status Write(const T& data, std::string_view key, const std::filesystem::path& filename)
    {
        return WriteEnciphered(XmlRecordDocument::Write(ToRecordNode(data), XmlRecordDocument::EncryptedFile()), key, filename);
    }

    // A record from XML text: fresh for empty text or text that does not read.
    template <Record T>
    static T ReadContent(std::string_view content)
    {
        if (content.empty())
            return T {};
        auto record = Parse<T>(content);
        return record ? *record.Value() : T {};
    }

    // The record as indented XML text, without declaration.
    template <Record T>
    static std::string SerializeObject(const T& overview)
    {
        return XmlRecordDocument::Write(ToRecordNode(overview), XmlRecordDocument::Text());
    }

    static void SetCipherSettings(const XmlCipherSettings& settings);

    // Forgets every remembered record, as at the start of the process.
    static void Reset();

private:
    template <Record T>
    static Expected<std::shared_ptr<T>> Parse(std::string_view bytes)
    {
        const Expected<RecordNode> root = XmlRecordDocument::Read(bytes, T::RecordName);
        if (!root)
            return Expected<std::shared_ptr<T>>::Failure(root.Error());
        auto record = std::make_shared<T>();
        if (!codec::FromNode(root.Value(), *record))
            return Expected<std::shared_ptr<T>>::Failure(std::string("a value does not read as its field's type in <") + std::string(T::RecordName) + ">");
        return record;
    }

    static void CreateMap();
    static bool MapExists();
    static void Remember(const std::shared_ptr<const void>& record, const std::filesystem::path& file);
    static std::optional<std::filesystem::path> FileOf(const void* record);

    static Expected<std::string> ReadBytes(const std::filesystem::path& file);
    static Status WritePlain(const std::string& bytes, const std::filesystem::path& file);
    static Expected<std::string> ReadEnciphered(const std::filesystem::path& file, std::string_view key);
    static Status WriteEnciphered(const std::string& plain, std::string_view key, const std::filesystem::path& file);
    static void ReportUnreadable(const std::string& failure);
    static void ReportUndeciphered(const std::string& failure);
    static void ReportUnwritten(const std::filesystem::path& file, const std::string& failure);
};

} // namespace pagelift::plugin
