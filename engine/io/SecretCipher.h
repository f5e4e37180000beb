#pragma once

#include "engine/io/SecretKeySource.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// Authenticated encryption of small secret values (AES-256-GCM). A sealed
// value is: format byte, 12-byte random nonce, cipher text, 16-byte tag. The
// associated text (the settings key) is bound into the tag, so a sealed value
// copied under another key does not open.
class SecretCipher {
public:
    static std::optional<std::vector<unsigned char>> Seal(const SecretKey& key, std::string_view plain, std::string_view associated);

    // None when the value was not sealed with this key and associated text,
    // or was altered.
    static std::optional<std::string> Open(const SecretKey& key, std::span<const unsigned char> sealed, std::string_view associated);
};

} // namespace pagelift
