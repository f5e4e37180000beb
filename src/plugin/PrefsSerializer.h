#pragma once

#include "src/plugin/FunctionExtention.h"
#include "src/plugin/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift::plugin {

// A whole record as one Base64 text in the settings store, in the library's
// binary form (RecordBytes).
class PrefsSerializer {
public:
    static constexpr std::string_view TAG = "PrefsSerializer";

    // Does nothing for no record.
    template <Record T>
    static void Save(const T* serializableObject, std::string_view prefKey)
    {
        if (!serializableObject)
            return;
        Store(prefKey, FullRecordName<T>(), FunctionExtention::SerializeObjectByte(*serializableObject));
    }

    // A fresh record when the key is missing, empty or does not read.
    template <Record T>
    static T Load(std::string_view prefKey)
    {
        const std::optional<std::vector<std::uint8_t>> bytes = Fetch(prefKey);
        return bytes ? FunctionExtention::DeserializeByte<T>(*bytes) : T {};
    }

    static std::string ToBase64(const std::vector<std::uint8_t>& bytes);
    static std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text);

private:
    static void Store(std::string_view prefKey, std::string_view typeName, const std::vector<std::uint8_t>& bytes);
    static std::optional<std::vector<std::uint8_t>> Fetch(std::string_view prefKey);
};

} // namespace pagelift::plugin
