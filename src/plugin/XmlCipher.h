#pragma once

#include "src/plugin/Expected.h"

#include <string>
#include <string_view>

namespace pagelift::plugin {

// The storage's secrets for encrypted record files. Files already written
// were enciphered with the defaults, so changing them makes those files
// unreadable; a deployment can still replace them through the environment
// (PAGELIFT_XML_PASS_PHRASE, and PAGELIFT_XML_IV as 32 hex digits).
struct XmlCipherSettings {
    std::string passPhrase = "Kp$Wq8Zr4";
    std::string initialisationVectorHex = "9e4b27c5d8a3f16b0c7e52d94a1fb863";

    static XmlCipherSettings FromEnvironment();
};

// AES-256-CBC with zero padding up to a whole block (a plaintext that fills
// its last block gets none), the form encrypted record files are stored in.
class XmlCipher {
public:
    explicit XmlCipher(const XmlCipherSettings& settings);

    // The 32 key bytes for a caller's key text: the lowercase MD5 hex digits
    // of the pass phrase followed by `key`.
    std::string KeyFor(std::string_view key) const;

    Expected<std::string> Encipher(std::string_view plain, std::string_view key) const;
    Expected<std::string> Decipher(std::string_view enciphered, std::string_view key) const;

private:
    Expected<std::string> Run(std::string_view input, std::string_view key, bool encipher) const;

    std::string passPhrase_;
    std::string iv_;
};

} // namespace pagelift::plugin
