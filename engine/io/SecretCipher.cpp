/*
 * Seals short texts with OpenSSL and opens them again. Seal and Open share no state and must stay
 * mirror images: the same offsets, and the same associated text fed in before the body. A failed
 * step gives nullopt without telling which one it was.
 */
#include "engine/io/SecretCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace pagelift {

namespace {

constexpr unsigned char kFormat = 1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// 1 + 12 + 16 = 29, so a 5-byte text seals to 34 bytes.
constexpr size_t kOverhead = 1 + kNonceSize + kTagSize;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::optional<std::vector<unsigned char>> SecretCipher::Seal(const SecretKey& key, std::string_view plain, std::string_view associated)
{
    std::vector<unsigned char> sealed(kOverhead + plain.size());
    sealed[0] = kFormat;
    unsigned char* nonce = sealed.data() + 1;
    unsigned char* body = nonce + kNonceSize;
    unsigned char* tag = body + plain.size();
    // Each call draws a fresh nonce, because GCM loses its protection when a key meets the same
    // nonce twice.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return std::nullopt;
    CipherContext context = NewContext();
    int length = 0;
    // The chain stops at the first failure, and before get() is used when no context was made. A
    // null output marks the associated text, which is authenticated but not stored in the result.
    // The tag can be fetched only after the final call.
    bool ok = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(associated), static_cast<int>(associated.size())) == 1
        && EVP_EncryptUpdate(context.get(), body, &length, Bytes(plain), static_cast<int>(plain.size())) == 1
        && EVP_EncryptFinal_ex(context.get(), body + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!ok)
        return std::nullopt;
    return sealed;
}

std::optional<std::string> SecretCipher::Open(const SecretKey& key, std::span<const unsigned char> sealed, std::string_view associated)
{
    // Below 29 bytes bodySize would wrap around, so the length is tested first.
    if (sealed.size() < kOverhead || sealed[0] != kFormat)
        return std::nullopt;
    const unsigned char* nonce = sealed.data() + 1;
    const unsigned char* body = nonce + kNonceSize;
    size_t bodySize = sealed.size() - kOverhead;
    // The tag is only read by OpenSSL, but the control call takes a mutable pointer.
    unsigned char tag[kTagSize];
    std::copy(body + bodySize, body + bodySize + kTagSize, tag);
    std::string plain(bodySize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context = NewContext();
    int length = 0;
    // The text is decrypted before it is verified: the final call compares the tag, so `plain`
    // must not leave this function unless that call succeeds.
    bool ok = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(associated), static_cast<int>(associated.size())) == 1
        && EVP_DecryptUpdate(context.get(), out, &length, body, static_cast<int>(bodySize)) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1
        && EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace pagelift
