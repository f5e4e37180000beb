/*
 * Enciphers and deciphers text with AES-256 in CBC mode through OpenSSL. The settings supply a
 * pass phrase and an initialisation vector, KeyFor mixes the pass phrase with the key of each
 * call, and Encipher and Decipher both end in Run, which differs between them only by a flag. The
 * cipher object holds no state that changes between calls.
 */
#include "src/plugin/XmlCipher.h"

#include "src/plugin/StringExtensions.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace pagelift::plugin {

namespace {

constexpr std::size_t BlockSize = 16;

std::string HexToBytes(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// Exactly 32 hex digits, the 16 bytes of one block. Checking this first matters because std::stoi
// in HexToBytes throws on text that is not a number.
bool IsHexBlock(std::string_view hex)
{
    return hex.size() == 2 * BlockSize && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

XmlCipherSettings XmlCipherSettings::FromEnvironment()
{
    XmlCipherSettings settings;
    if (const char* passPhrase = std::getenv("PAGELIFT_XML_PASS_PHRASE"))
        settings.passPhrase = passPhrase;
    // A vector of the wrong form is ignored and the default stays in place.
    if (const char* iv = std::getenv("PAGELIFT_XML_IV"); iv && IsHexBlock(iv))
        settings.initialisationVectorHex = iv;
    return settings;
}

XmlCipher::XmlCipher(const XmlCipherSettings& settings)
    : passPhrase_(settings.passPhrase)
    , iv_(IsHexBlock(settings.initialisationVectorHex) ? HexToBytes(settings.initialisationVectorHex)
                                                       : HexToBytes(XmlCipherSettings {}.initialisationVectorHex))
{
}

std::string XmlCipher::KeyFor(std::string_view key) const
{
    std::string joined = passPhrase_;
    joined += key;
    // md5 gives 32 characters and a factor of 0.5 asks for 16, but Clone never shortens, so all 32
    // digits remain. Their characters, not the bytes they spell, are the 32 key bytes AES-256
    // reads.
    return StringExtensions::Clone(StringExtensions::md5(joined), 0.5);
}

Expected<std::string> XmlCipher::Encipher(std::string_view plain, std::string_view key) const
{
    std::string padded(plain);
    // Rounds up to whole blocks: 20 bytes become 32, while 16 stay 16 and none stay none. Decipher
    // does not strip these zero bytes, so its result still carries them.
    padded.resize((plain.size() + BlockSize - 1) / BlockSize * BlockSize, '\0');
    return Run(padded, key, true);
}

Expected<std::string> XmlCipher::Decipher(std::string_view enciphered, std::string_view key) const
{
    if (enciphered.size() % BlockSize != 0)
        return Expected<std::string>::Failure("the enciphered length " + std::to_string(enciphered.size()) + " is not a whole number of blocks");
    return Run(enciphered, key, false);
}

Expected<std::string> XmlCipher::Run(std::string_view input, std::string_view key, bool encipher) const
{
    const std::string keyBytes = KeyFor(key);
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    const auto* keyData = reinterpret_cast<const unsigned char*>(keyBytes.data());
    const auto* ivData = reinterpret_cast<const unsigned char*>(iv_.data());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyData, ivData, encipher ? 1 : 0) != 1)
        return Expected<std::string>::Failure("the cipher could not be set up");
    // The padding is ours (zero bytes), so OpenSSL adds and checks none.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);

    // One spare block, because EVP_CipherUpdate may in general write up to a block more than its
    // input; the resize below cuts the text to what was written.
    std::string output(input.size() + BlockSize, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    const bool ok = EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) == 1
        && EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!ok)
        return Expected<std::string>::Failure("the cipher failed");
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

} // namespace pagelift::plugin
