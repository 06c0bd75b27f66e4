// Standard ciphers over OpenSSL: DES-CBC with PKCS#7, AES-CBC without padding,
// RSA-1024 with PKCS#1 v1.5, and Base64. Byte strings are std::string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

// Standard alphabet, '=' padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// No value when the text is not valid Base64 (bad character, bad length or padding).
std::optional<std::string> Base64Decode(std::string_view text);

// DES in CBC mode with PKCS#7 padding; key and iv are 8 bytes each. Decrypt gives no value
// for input that is not a whole number of blocks or whose padding is wrong.
std::optional<std::string> DesCbcEncrypt(std::string_view plain, std::string_view key,
                                         std::string_view iv);
std::optional<std::string> DesCbcDecrypt(std::string_view cipher, std::string_view key,
                                         std::string_view iv);

// AES in CBC mode without padding: the input must be a multiple of 16 bytes; key of 16, 24
// or 32 bytes; iv of 16 bytes.
std::optional<std::string> AesCbcEncryptNoPad(std::string_view data, std::string_view key,
                                              std::string_view iv);
std::optional<std::string> AesCbcDecryptNoPad(std::string_view data, std::string_view key,
                                              std::string_view iv);

// RSA: keys as PEM text (PKCS#8 private key, SubjectPublicKeyInfo public key).
struct RsaKeyPair {
    std::string privatePem;
    std::string publicPem;
};
std::optional<RsaKeyPair> RsaGenerate1024();
std::optional<std::string> RsaEncrypt(std::string_view publicPem, std::string_view data);
std::optional<std::string> RsaDecrypt(std::string_view privatePem, std::string_view data);

}  // namespace engine::crypto
