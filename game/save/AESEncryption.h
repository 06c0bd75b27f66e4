// The save cipher: text to its stored form (UTF-8, DES-CBC with PKCS#7, Base64) and back;
// beside it an AES utility with a padding of its own, and double Base64.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AESEncryption {
  public:
    // The stored form of text: Base64 of the DES encryption of its UTF-8 bytes, with the
    // key and vector of the build configuration. No value only if the cipher itself fails.
    static std::optional<std::string> Md5Encrypt(std::string_view text);
    // The inverse. No value when the text is not Base64, does not decrypt (another key, cut
    // short, bad padding) or is not UTF-8 text; failure (when given) then says which.
    static std::optional<std::string> Md5Decrypt(std::string_view text,
                                                 std::string* failure = nullptr);

    // The AES key text (its UTF-8 bytes are the key) and the 16-byte vector: AES_KEY and
    // AES_IV of the build configuration.
    static const std::string_view strKey;
    static const std::string_view _key1;

    // AES-CBC with the padding below, Base64 text out. The text's L bytes go into a buffer of
    // L + 1 rounded up to a multiple of 16; the bytes after the text are 0 and the last byte
    // counts the zero bytes (0 to 15).
    static std::optional<std::string> AESEncrypt(std::string_view plainText);
    // The same on bytes, the encrypted bytes out.
    static std::optional<std::vector<uint8_t>> AESEncrypt(const std::vector<uint8_t>& input);
    // The inverse of AESEncrypt(text): the decrypted text. No value when the text is not
    // Base64, is not whole blocks, or its padding is not the one above.
    static std::optional<std::string> AESDecrypt(std::string_view cipherText);

    // Base64 of the Base64 text of str; Base64Decode undoes both (no value when either step
    // is not Base64).
    static std::string Base64Encode(std::string_view str);
    static std::optional<std::string> Base64Decode(std::string_view str);
};
