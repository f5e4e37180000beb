/*
 * Moves blocks of bytes in and out of the settings store as Base64 text. Store encodes and saves;
 * Fetch reads and decodes, and gives nothing for a missing key, an empty text or one that does not
 * decode, which Load turns into a fresh record.
 */
#include "src/plugin/PrefsSerializer.h"

#include "src/shell/DebugUtils.h"
#include "engine/io/SettingsStore.h"

#include <openssl/evp.h>

namespace pagelift::plugin {

void PrefsSerializer::Store(std::string_view prefKey, std::string_view typeName, const std::vector<std::uint8_t>& bytes)
{
    DebugUtils::PrintLog(TAG, "Save", "Saving: " + std::string(prefKey) + " => " + std::string(typeName));
    DebugUtils::PrintLog(TAG, "Save", std::to_string(bytes.size()) + " bytes");
    SettingsStore& store = SettingsStore::Shared();
    store.SetString(prefKey, ToBase64(bytes));
    store.Save();
}

std::optional<std::vector<std::uint8_t>> PrefsSerializer::Fetch(std::string_view prefKey)
{
    SettingsStore& store = SettingsStore::Shared();
    if (!store.HasKey(prefKey))
        return std::nullopt;
    const std::string text = store.GetString(prefKey);
    if (text.empty())
        return std::nullopt;
    return FromBase64(text);
}

std::string PrefsSerializer::ToBase64(const std::vector<std::uint8_t>& bytes)
{
    // Each started group of three bytes takes four characters: 4 bytes need 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which falls on the string's own terminator and
    // is not counted in its result.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::vector<std::uint8_t>> PrefsSerializer::FromBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the bytes that "=" padding stands for.
    std::size_t padding = 0;
    // "QQ==" decodes to a reported 3 bytes; its two padding signs leave the 1 real byte.
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it)
        ++padding;
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

} // namespace pagelift::plugin
