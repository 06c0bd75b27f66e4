// RSA and DES utilities over the engine's ciphers.
#include "game/save/UEncrypt.h"

#include "engine/Crypto.h"
#include "engine/Log.h"

// Wraps the engine's RSA and DES-CBC calls in static methods. The RSA side works on one key pair
// shared by the whole process: RSAGenerateKey fills it, and RSAEncrypt and RSADecrypt give no
// value until a key is there. Generating again replaces the pair, so data encrypted under the
// earlier one no longer decrypts. The DES side keeps no state: key and vector come with each call,
// and a failure comes back as no value without a log line.
bool UEncrypt::RSAGenerateKey() {
    auto pair = engine::crypto::RsaGenerate1024();
    if (!pair) {
        engine::Log::Info("RSAGenerateKey: no key pair could be made; the keys are unchanged");
        return false;
    }
    // Both halves are replaced only after generation has succeeded, so a failure never leaves a
    // mixed pair.
    privateKey = std::move(pair->privatePem);
    publicKey = std::move(pair->publicPem);
    engine::Log::Info("publicKey :" + publicKey);
    return true;
}

std::optional<std::string> UEncrypt::RSAEncrypt(std::string_view data) {
    if (publicKey.empty()) {
        engine::Log::Info("RSAEncrypt: there is no public key; RSAGenerateKey comes first");
        return std::nullopt;
    }
    auto out = engine::crypto::RsaEncrypt(publicKey, data);
    if (!out) engine::Log::Info("RSAEncrypt: the data could not be encrypted (too long?)");
    return out;
}

std::optional<std::string> UEncrypt::RSADecrypt(std::string_view data) {
    if (privateKey.empty()) {
        engine::Log::Info("RSADecrypt: there is no private key; RSAGenerateKey comes first");
        return std::nullopt;
    }
    auto out = engine::crypto::RsaDecrypt(privateKey, data);
    if (!out) engine::Log::Info("RSADecrypt: the data does not decrypt with the private key");
    return out;
}

std::optional<std::string> UEncrypt::DESEncrypt(std::string_view data, std::string_view desrgbKey,
                                                std::string_view desrgbIV) {
    return engine::crypto::DesCbcEncrypt(data, desrgbKey, desrgbIV);
}

std::optional<std::string> UEncrypt::DESDecrypt(std::string_view data, std::string_view desrgbKey,
                                                std::string_view desrgbIV) {
    return engine::crypto::DesCbcDecrypt(data, desrgbKey, desrgbIV);
}
