// The AES utility and double Base64 beside the save cipher.
#include <algorithm>

#include "BuildConfig.h"
#include "engine/Crypto.h"
#include "game/save/AESEncryption.h"

namespace {

constexpr std::string_view kAesKey = buildconfig::AES_KEY;
constexpr std::string_view kAesIv = buildconfig::AES_IV;
// AES takes only these three key lengths, so a build configured with another one stops at compile
// time instead of failing in each call.
static_assert(kAesKey.size() == 16 || kAesKey.size() == 24 || kAesKey.size() == 32,
              "AES_KEY must be 16, 24 or 32 bytes");
// CBC mixes the IV into the first block, so its length is the block size whatever the key length.
static_assert(kAesIv.size() == 16, "AES_IV must be 16 bytes");

constexpr size_t kBlock = 16;

// Always adds at least one byte, so the last byte is padding even when the text already fills its
// blocks. A 5-byte text gives a 16-byte buffer with 10 zeros and a final 10; a 16-byte text grows
// to 32 and ends in 15.
std::string Pad(std::string_view text) {
    const size_t length = (text.size() + 1 + kBlock - 1) / kBlock * kBlock;
    std::string buffer(text);
    buffer.resize(length, '\0');
    buffer.back() = static_cast<char>(length - text.size() - 1);
    return buffer;
}

// The text inside a padded buffer; no value when the padding is not well formed.
std::optional<std::string> Unpad(std::string buffer) {
    if (buffer.empty() || buffer.size() % kBlock != 0) return std::nullopt;
    const auto zeros = static_cast<unsigned char>(buffer.back());
    if (zeros >= kBlock || zeros + 1u > buffer.size()) return std::nullopt;
    // Undoes Pad's arithmetic: 16 bytes ending in 10 leave 16 - 1 - 10 = 5 bytes of text.
    const size_t text = buffer.size() - 1 - zeros;
    // A count of 0 makes this range empty, which passes: the text then ran right up to the count
    // byte.
    if (!std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(text), buffer.end() - 1,
                     [](char c) { return c == '\0'; })) {
        return std::nullopt;
    }
    buffer.resize(text);
    return buffer;
}

}  // namespace

const std::string_view AESEncryption::strKey = kAesKey;
const std::string_view AESEncryption::_key1 = kAesIv;

std::optional<std::string> AESEncryption::AESEncrypt(std::string_view plainText) {
    auto cipher = engine::crypto::AesCbcEncryptNoPad(Pad(plainText), strKey, _key1);
    if (!cipher) return std::nullopt;
    return engine::crypto::Base64Encode(*cipher);
}

// The result is raw cipher bytes, without Base64, so AESDecrypt does not accept it as it stands.
std::optional<std::vector<uint8_t>> AESEncryption::AESEncrypt(const std::vector<uint8_t>& input) {
    const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
    auto cipher = engine::crypto::AesCbcEncryptNoPad(Pad(bytes), strKey, _key1);
    if (!cipher) return std::nullopt;
    return std::vector<uint8_t>(cipher->begin(), cipher->end());
}

// Undoes the text overload in reverse order: Base64, cipher, padding. A failure at any stage gives
// no value, while an encrypted empty text comes back as an empty string.
std::optional<std::string> AESEncryption::AESDecrypt(std::string_view cipherText) {
    auto bytes = engine::crypto::Base64Decode(cipherText);
    if (!bytes) return std::nullopt;
    auto plain = engine::crypto::AesCbcDecryptNoPad(*bytes, strKey, _key1);
    if (!plain) return std::nullopt;
    return Unpad(std::move(*plain));
}

// With padded Base64, 3 bytes become 4 characters and then 8.
std::string AESEncryption::Base64Encode(std::string_view str) {
    return engine::crypto::Base64Encode(engine::crypto::Base64Encode(str));
}

std::optional<std::string> AESEncryption::Base64Decode(std::string_view str) {
    auto once = engine::crypto::Base64Decode(str);
    if (!once) return std::nullopt;
    return engine::crypto::Base64Decode(*once);
}
