#pragma once

#include "src/plugin/Record.h"
#include "src/plugin/RecordCodec.h"
#include "src/plugin/RecordJson.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pagelift::plugin {

// The settings store with records on top. A record stored under key K keeps
// a header under K (JSON: Code, NumberFieldInfo, TypeInfo, and FieldNames so
// that any later process can delete the entries) and each field F
// under "<Code>_F": an int as a whole number, a float as a float, a text as
// a text, a record, list or optional as its JSON, anything else (bool,
// double, enumeration, other whole numbers) as its text form.
//
// Works on SettingsStore::Shared(). Main thread only.
class TypedPrefs {
public:
    static constexpr std::string_view TAG = "TypedPrefs";

    struct Header {
        int Code = 0;
        int NumberFieldInfo = 0;
        std::string TypeInfo;
        std::vector<std::string> FieldNames;
    };

    static bool HasKey(std::string_view key);
    static void Save();
    static void DeleteAll();
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    // Deletes a record's field entries and header, or a plain key. The field
    // names come from the header; a header written without them falls back
    // to the record type it names, if this program stored, read or
    // registered that type.
    static void DeleteKey(std::string_view key);

    // Stores `data` field by field. A readable header already under `key`
    // is kept with its Code, so the new record replaces the old one's fields;
    // one without field names gets them. `clean` has no effect.
    template <Record T>
    static void Set(const T& data, std::string_view key, bool clean = false)
    {
        static_cast<void>(clean);
        RegisterType<T>();
        std::optional<Header> header = ReadHeader(key);
        if (!header || header->FieldNames.empty()) {
            header = Header { header ? header->Code : NewCode(key), static_cast<int>(FieldCount<T>()),
                std::string(FullRecordName<T>()), FieldNamesOf<T>() };
            WriteHeader(key, *header);
        }
        ForEachField(data, [&](std::string_view name, const auto& member) { SetField(FieldKey(header->Code, name), member); });
        Save();
    }

    // The record stored under `key`; none when `key` holds no header.
    // A field without an entry reads as 0 or empty text.
    template <Record T>
    static std::optional<T> Get(std::string_view key)
    {
        RegisterType<T>();
        const std::optional<Header> header = ReadHeader(key);
        if (!header)
            return std::nullopt;
        T record;
        ForEachField(record, [&](std::string_view name, auto& member) { GetField(FieldKey(header->Code, name), member); });
        return record;
    }

    // Makes a record type known to DeleteKey under its full name.
    template <Record T>
    static void RegisterType()
    {
        Register(std::string(FullRecordName<T>()), FieldNamesOf<T>());
    }

    static std::optional<Header> ReadHeader(std::string_view key);

private:
    template <Record T>
    static std::vector<std::string> FieldNamesOf()
    {
        std::vector<std::string> names;
        std::apply([&](const auto&... field) { (names.emplace_back(field.name), ...); }, T::Fields());
        return names;
    }

    template <class V>
    static constexpr bool StoredAsJson = Record<V> || codec::IsVector<V>::value || codec::IsOptional<V>::value;

    template <class V>
    static void SetField(const std::string& fieldKey, const V& value)
    {
        if constexpr (std::is_same_v<V, int>)
            SetInt(fieldKey, value);
        else if constexpr (std::is_same_v<V, float>)
            SetFloat(fieldKey, value);
        else if constexpr (std::is_same_v<V, std::string>)
            SetString(fieldKey, value);
        else if constexpr (StoredAsJson<V>)
            SetString(fieldKey, RecordJson::Write(codec::ToNode({}, value)));
        else
            SetString(fieldKey, codec::ToNode({}, value).text);
    }

    template <class V>
    static void GetField(const std::string& fieldKey, V& value)
    {
        if constexpr (std::is_same_v<V, int>) {
            value = GetInt(fieldKey, 0);
        } else if constexpr (std::is_same_v<V, float>) {
            value = GetFloat(fieldKey, 0);
        } else if constexpr (std::is_same_v<V, std::string>) {
            value = GetString(fieldKey);
        } else {
            const std::string text = GetString(fieldKey);
            if (text.empty())
                return;
            RecordNode node;
            if constexpr (StoredAsJson<V>) {
                Expected<RecordNode> parsed = RecordJson::Read(text);
                if (!parsed)
                    return;
                node = std::move(parsed.Value());
            } else {
                node.text = text;
            }
            // A stored value that does not read keeps the field's default.
            V read = value;
            if (codec::FromNode(node, read))
                value = std::move(read);
        }
    }

    static std::string FieldKey(int code, std::string_view field);
    static int NewCode(std::string_view key);
    static void WriteHeader(std::string_view key, const Header& header);
    static void Register(std::string typeName, std::vector<std::string> fieldNames);
};

} // namespace pagelift::plugin
