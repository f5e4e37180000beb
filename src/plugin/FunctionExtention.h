#pragma once

#include "src/plugin/EnumNames.h"
#include "src/plugin/Record.h"
#include "src/plugin/RecordBytes.h"
#include "src/plugin/RecordCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pagelift::plugin {

class FunctionExtention {
public:
    // The position of `value` among all values of its enumeration, in the
    // order of their numbers.
    template <NamedEnum T>
    static std::size_t getIndex(T value)
    {
        using Number = std::underlying_type_t<T>;
        std::size_t below = 0;
        for (const auto& entry : EnumNames(value))
            below += static_cast<Number>(entry.second) < static_cast<Number>(value);
        return below;
    }

    // The record in the library's binary form (RecordBytes).
    template <Record T>
    static std::vector<std::uint8_t> SerializeObjectByte(const T& objectToSerialize)
    {
        return RecordBytes::Write({ std::string(FullRecordName<T>()), ToRecordNode(objectToSerialize) });
    }

    // The record read back; a fresh T when the bytes are damaged or hold
    // another type.
    template <Record T>
    static T DeserializeByte(std::span<const std::uint8_t> dataStream)
    {
        const Expected<StoredRecord> stored = RecordBytes::Read(dataStream);
        T record;
        if (!stored || stored.Value().typeName != FullRecordName<T>() || !codec::FromNode(stored.Value().root, record))
            return T {};
        return record;
    }

    // The stored type name and tree, without knowing the type; none when the
    // bytes are damaged.
    static std::optional<StoredRecord> DeserializeByte(std::span<const std::uint8_t> dataStream)
    {
        Expected<StoredRecord> stored = RecordBytes::Read(dataStream);
        if (!stored)
            return std::nullopt;
        return std::move(stored.Value());
    }
};

} // namespace pagelift::plugin
