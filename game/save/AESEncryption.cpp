// The save cipher over the engine's DES and Base64.
#include "game/save/AESEncryption.h"

#include "BuildConfig.h"
#include "engine/Crypto.h"
#include "engine/Json.h"

namespace {

constexpr std::string_view kKey = buildconfig::SAVE_DES_KEY;
constexpr std::string_view kIv = buildconfig::SAVE_DES_IV;
// DES takes an 8-byte key, and CBC a vector of one 8-byte block; a build configured with other
// lengths stops here.
static_assert(kKey.size() == 8, "the save key must be 8 bytes");
static_assert(kIv.size() == 8, "the save vector must be 8 bytes");

}  // namespace

std::optional<std::string> AESEncryption::Md5Encrypt(std::string_view text) {
    auto cipher = engine::crypto::DesCbcEncrypt(text, kKey, kIv);
    if (!cipher) return std::nullopt;
    return engine::crypto::Base64Encode(*cipher);
}

std::optional<std::string> AESEncryption::Md5Decrypt(std::string_view text, std::string* failure) {
    // Every failure leaves through here; the reason is written only if the caller gave a place for
    // it.
    const auto fail = [failure](const char* why) -> std::optional<std::string> {
        if (failure) *failure = why;
        return std::nullopt;
    };
    auto bytes = engine::crypto::Base64Decode(text);
    if (!bytes) return fail("not Base64 text");
    auto plain = engine::crypto::DesCbcDecrypt(*bytes, kKey, kIv);
    if (!plain) return fail("does not decrypt (another key, or cut short)");
    // A wrong key can by chance leave valid padding, as a last byte of 1 is enough, so the text
    // itself is checked too.
    if (!engine::IsValidUtf8(*plain)) return fail("does not decrypt to UTF-8 text");
    return plain;
}
