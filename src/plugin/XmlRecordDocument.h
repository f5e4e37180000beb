#pragma once

#include "src/plugin/Expected.h"
#include "src/plugin/RecordNode.h"

#include <string>
#include <string_view>

namespace pagelift::plugin {

// The XML text of a record tree: the root element bears the record's name and
// holds one element per field; a field that is a record or a list holds its
// own elements.
class XmlRecordDocument {
public:
    struct Form {
        bool declaration = true;   // <?xml version="1.0" encoding="utf-8"?>
        bool byteOrderMark = true; // UTF-8 byte order mark first
        bool indented = true;      // two spaces a level, "\r\n" line breaks
        bool schemaNamespaces = false; // xmlns:xsi and xmlns:xsd on the root
    };

    // The form of a plain record file.
    static constexpr Form PlainFile() { return {}; }
    // The form enciphered into an encrypted record file: one line.
    static constexpr Form EncryptedFile() { return { true, true, false, true }; }
    // The form of a record as text: a plain file without declaration or mark.
    static constexpr Form Text() { return { false, false, true, false }; }

    static std::string Write(const RecordNode& root, const Form& form);

    // Reads a document (byte order mark and zero bytes after the root element
    // allowed) whose root element is `rootName`; the error text says why not.
    static Expected<RecordNode> Read(std::string_view bytes, std::string_view rootName);
};

} // namespace pagelift::plugin
