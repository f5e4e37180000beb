#pragma once

#include <array>
#include <filesystem>
#include <optional>

namespace pagelift {

// The 256-bit key that encrypts the settings store's secret values.
using SecretKey = std::array<unsigned char, 32>;

// Where the secret key lives, kept apart from the store so that a copy of the
// store file alone reveals no secret: a key file on desktop, the platform
// keystore on Android.
class SecretKeySource {
public:
    virtual ~SecretKeySource() = default;

    // The key, created on first use where the source can create one; none
    // when it cannot be had (the source logs why).
    virtual std::optional<SecretKey> Key() = 0;
};

// A key kept in a file of its own, readable by its user only (0600). A
// missing file is created with a fresh random key; a file of the wrong size
// is moved aside (never deleted, in case it is wanted back) and replaced.
class SecretKeyFile final : public SecretKeySource {
public:
    explicit SecretKeyFile(std::filesystem::path path);

    std::optional<SecretKey> Key() override;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::optional<SecretKey> Read();
    std::optional<SecretKey> Create();

    std::filesystem::path path_;
    std::optional<SecretKey> cached_;
};

} // namespace pagelift
