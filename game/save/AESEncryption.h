// The save cipher: text to its stored form (UTF-8, DES-CBC with PKCS#7, Base64) and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class AESEncryption {
  public:
    // The stored form of text: Base64 of the DES encryption of its UTF-8 bytes, with the
    // key and vector of the build configuration. No value only if the cipher itself fails.
    static std::optional<std::string> Md5Encrypt(std::string_view text);
    // The inverse. No value when the text is not Base64, does not decrypt (another key, cut
    // short, bad padding) or is not UTF-8 text; failure (when given) then says which.
    static std::optional<std::string> Md5Decrypt(std::string_view text,
                                                 std::string* failure = nullptr);
};
