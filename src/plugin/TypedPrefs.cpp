/*
 * Maps records onto flat entries of the shared settings store. Set and Get in the header file go
 * through ReadHeader to find a record's Code, and FieldKey joins that Code with a field name to
 * address one entry. DeleteKey walks the same path backwards, so all three depend on the header
 * entry staying readable.
 */
#include "src/plugin/TypedPrefs.h"

#include "src/shell/DebugUtils.h"
#include "engine/io/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <map>

namespace pagelift::plugin {

namespace {

// Field names by full record type name, filled by Register and kept for the life of the process
// only. DeleteKey needs it just for headers without field names.
std::map<std::string, std::vector<std::string>, std::less<>>& KnownTypes()
{
    static std::map<std::string, std::vector<std::string>, std::less<>> types;
    return types;
}

} // namespace

bool TypedPrefs::HasKey(std::string_view key) { return SettingsStore::Shared().HasKey(key); }
void TypedPrefs::Save() { SettingsStore::Shared().Save(); }
void TypedPrefs::DeleteAll() { SettingsStore::Shared().DeleteAll(); }
void TypedPrefs::SetInt(std::string_view key, int value) { SettingsStore::Shared().SetInt(key, value); }
int TypedPrefs::GetInt(std::string_view key, int defaultValue) { return SettingsStore::Shared().GetInt(key, defaultValue); }
void TypedPrefs::SetFloat(std::string_view key, float value) { SettingsStore::Shared().SetFloat(key, value); }
float TypedPrefs::GetFloat(std::string_view key, float defaultValue) { return SettingsStore::Shared().GetFloat(key, defaultValue); }
void TypedPrefs::SetString(std::string_view key, std::string_view value) { SettingsStore::Shared().SetString(key, value); }

std::string TypedPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    return SettingsStore::Shared().GetString(key, defaultValue);
}

void TypedPrefs::DeleteKey(std::string_view key)
{
    // The header must be read before its own entry is deleted below, because the Code and the
    // field names are found nowhere else here. A plain key has no header and skips straight to the
    // last deletion.
    if (const std::optional<Header> header = ReadHeader(key)) {
        std::vector<std::string> fields = header->FieldNames;
        if (const auto type = KnownTypes().find(header->TypeInfo); fields.empty() && type != KnownTypes().end())
            fields = type->second;
        if (!fields.empty()) {
            for (const std::string& field : fields)
                SettingsStore::Shared().DeleteKey(FieldKey(header->Code, field));
        } else {
            DebugUtils::PrintLog(TAG, "DeleteKey", "unknown record type " + header->TypeInfo + "; its field entries stay", DebugUtils::LogType::Warning);
        }
    }
    SettingsStore::Shared().DeleteKey(key);
}

std::optional<TypedPrefs::Header> TypedPrefs::ReadHeader(std::string_view key)
{
    const std::string text = GetString(key);
    if (text.empty())
        return std::nullopt;
    // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
    // is_object test instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    // Code and TypeInfo are required, which keeps an ordinary text value from passing as a header.
    // Each contains test has to come first, since operator[] on a const object must not be given a
    // missing key.
    if (!json.is_object() || !json.contains("Code") || !json["Code"].is_number_integer() || !json.contains("TypeInfo")
        || !json["TypeInfo"].is_string())
        return std::nullopt;
    Header header;
    header.Code = json["Code"].get<int>();
    if (const auto count = json.find("NumberFieldInfo"); count != json.end() && count->is_number_integer())
        header.NumberFieldInfo = count->get<int>();
    header.TypeInfo = json["TypeInfo"].get<std::string>();
    // Names are optional: a header without them still counts, with an empty list that Set fills in
    // and DeleteKey replaces from KnownTypes.
    if (const auto names = json.find("FieldNames"); names != json.end() && names->is_array()) {
        for (const nlohmann::json& name : *names)
            if (name.is_string())
                header.FieldNames.push_back(name.get<std::string>());
    }
    return header;
}

void TypedPrefs::WriteHeader(std::string_view key, const Header& header)
{
    nlohmann::ordered_json json;
    json["Code"] = header.Code;
    json["NumberFieldInfo"] = header.NumberFieldInfo;
    json["TypeInfo"] = header.TypeInfo;
    json["FieldNames"] = header.FieldNames;
    SetString(key, json.dump());
}

std::string TypedPrefs::FieldKey(int code, std::string_view field)
{
    return std::to_string(code) + "_" + std::string(field);
}

// The prefix of a record's field keys. Derived from the key (FNV-1a), so two
// records stored under different keys practically never share field entries,
// and storing under the same key again finds the same entries.
int TypedPrefs::NewCode(std::string_view key)
{
    std::uint32_t hash = 2166136261u;
    for (char c : key) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would give other hashes and so other field keys.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Hashes from 2^31 up turn negative: an empty key gives 2166136261, which becomes -2128831035,
    // and field "x" is then stored under "-2128831035_x".
    return static_cast<int>(hash);
}

void TypedPrefs::Register(std::string typeName, std::vector<std::string> fieldNames)
{
    KnownTypes().insert_or_assign(std::move(typeName), std::move(fieldNames));
}

} // namespace pagelift::plugin
