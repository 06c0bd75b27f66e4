// RSA key generation and RSA encryption with the generated pair, and DES with caller-given keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class UEncrypt {
  public:
    // The key pair as PEM text (PKCS#8 private key, SubjectPublicKeyInfo public key); empty
    // until RSAGenerateKey.
    static inline std::string privateKey;
    static inline std::string publicKey;

    // A new 1024-bit pair in privateKey and publicKey; logs "publicKey :" and the public key.
    // False (keys unchanged, one log line) when no pair could be made.
    static bool RSAGenerateKey();
    // PKCS#1 v1.5 with publicKey, and back with privateKey. No value when there is no key yet
    // (one log line says so), the data is too long for one block, or it does not decrypt.
    static std::optional<std::string> RSAEncrypt(std::string_view data);
    static std::optional<std::string> RSADecrypt(std::string_view data);

    // DES-CBC with PKCS#7 and the given 8-byte key and vector; no value for keys of another
    // length or, when decrypting, damaged input.
    static std::optional<std::string> DESEncrypt(std::string_view data, std::string_view desrgbKey,
                                                 std::string_view desrgbIV);
    static std::optional<std::string> DESDecrypt(std::string_view data, std::string_view desrgbKey,
                                                 std::string_view desrgbIV);
};
