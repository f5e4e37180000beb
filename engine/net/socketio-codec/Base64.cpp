/*
 * Converts bytes to Base64 and back through OpenSSL's block functions. Decode checks the text's
 * form first and then trims the bytes that padding adds.
 */
#include "engine/net/socketio-codec/Base64.h"

#include <openssl/evp.h>

namespace pagelift::base64 {

namespace {

bool IsAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// EVP_DecodeBlock skips white space and ignores misplaced padding, so the text is
// checked here first.
bool IsCanonical(std::string_view text, std::size_t& padding)
{
    if (text.size() % 4 != 0)
        return false;
    padding = 0;
    // At most two signs count as padding; a third, as in "a===", then fails the alphabet check.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        if (!IsAlphabet(text[i]))
            return false;
    }
    return true;
}

} // namespace

std::string Encode(std::string_view bytes)
{
    // Four characters per started group of three: 4 bytes give 8. OpenSSL also writes a final
    // zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<std::string> Decode(std::string_view text)
{
    std::size_t padding = 0;
    if (!IsCanonical(text, padding))
        return std::nullopt;
    if (text.empty())
        return std::string();
    std::string out(3 * (text.size() / 4), '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // OpenSSL decodes padding as zero bytes: "TQ==" yields 3, and removing 2 leaves "M".
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

} // namespace pagelift::base64
