// Base64 and the OpenSSL-backed ciphers (DES-CBC, AES-CBC without padding, RSA PKCS#1 v1.5).
#include "engine/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Portability.h"

namespace engine::crypto {
namespace {

// ---------------------------------------------------------------- Base64

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time: 'A' gives 0, '/' gives 63, and a byte outside the
// alphabet, '=' included, gives -1. The index is cast to unsigned char because a plain char may be
// negative.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kDecode = MakeDecodeTable();

// ---------------------------------------------------------------- OpenSSL plumbing

struct CipherCtxFree {
    // Deleters like this one let the early returns below release their OpenSSL objects without
    // cleanup code.
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, CipherFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// A private library context with the default provider (AES, RSA) and the legacy provider
// (single DES). Built once; a provider that cannot be loaded leaves its ciphers unavailable,
// which the callers report as no value.
class Library {
  public:
    static Library& Get() {
        // The language lets one thread build a local static while others wait, so callers on
        // several threads share one finished instance.
        static Library lib;
        return lib;
    }

    OSSL_LIB_CTX* ctx() const { return ctx_; }
    const EVP_CIPHER* des() const { return des_.get(); }
    // The key length in bytes picks the AES variant. Another length gives null, which RunCipher
    // turns into no value.
    const EVP_CIPHER* aes(size_t keyBytes) const {
        switch (keyBytes) {
            case 16:
                return aes128_.get();
            case 24:
                return aes192_.get();
            case 32:
                return aes256_.get();
            default:
                return nullptr;
        }
    }

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

  private:
    Library() {
        ctx_ = OSSL_LIB_CTX_new();
        if (ctx_ != nullptr) {
            default_ = OSSL_PROVIDER_load(ctx_, "default");
            legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
            // A fetch gives null when no loaded provider offers the cipher, so a missing legacy
            // provider disables DES and leaves AES working.
            des_.reset(EVP_CIPHER_fetch(ctx_, "DES-CBC", nullptr));
            aes128_.reset(EVP_CIPHER_fetch(ctx_, "AES-128-CBC", nullptr));
            aes192_.reset(EVP_CIPHER_fetch(ctx_, "AES-192-CBC", nullptr));
            aes256_.reset(EVP_CIPHER_fetch(ctx_, "AES-256-CBC", nullptr));
        }
        // Failed loads and fetches leave entries in the thread's error queue; they are dropped
        // here because the null pointers already record the failure.
        ERR_clear_error();
    }
    ~Library() {
        // The ciphers are released by hand because members are destroyed only after this body,
        // when the providers and the context they came from would already be gone.
        des_.reset();
        aes128_.reset();
        aes192_.reset();
        aes256_.reset();
        if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
        if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
        if (ctx_ != nullptr) OSSL_LIB_CTX_free(ctx_);
    }

    OSSL_LIB_CTX* ctx_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    CipherPtr des_;
    CipherPtr aes128_;
    CipherPtr aes192_;
    CipherPtr aes256_;
};

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs one whole CBC pass. `pad` turns PKCS#7 padding on; decryption then checks it.
std::optional<std::string> RunCipher(const EVP_CIPHER* cipher, bool encrypt, bool pad,
                                     std::string_view input, std::string_view key,
                                     std::string_view iv) {
    if (cipher == nullptr) return std::nullopt;
    // OpenSSL is handed bare pointers for key and IV and reads as many bytes as the cipher needs,
    // so a shorter view would be read past its end.
    if (key.size() != static_cast<size_t>(EVP_CIPHER_get_key_length(cipher)) ||
        iv.size() != static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher))) {
        return std::nullopt;
    }
    const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher));
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, Bytes(key), Bytes(iv), encrypt ? 1 : 0,
                                   nullptr) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    // With padding off, the final call fails unless the input was a whole number of blocks.
    EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);

    // The spare block holds the padding: 16 bytes under padded DES become 24, because input that
    // already fills its blocks gets a full block more.
    std::string out(input.size() + block, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    size_t written = 0;
    // EVP takes int lengths: feed large inputs in slices.
    constexpr size_t kSlice = size_t{1} << 28;
    // The context carries the chaining from one slice to the next, so the result equals that of a
    // single call. Empty input skips the loop, and padded encryption then still yields one block
    // from the final call.
    for (size_t at = 0; at < input.size(); at += kSlice) {
        const size_t n = std::min(kSlice, input.size() - at);
        int got = 0;
        if (EVP_CipherUpdate(ctx.get(), dst + written, &got, Bytes(input) + at,
                             static_cast<int>(n)) != 1) {
            ERR_clear_error();
            return std::nullopt;
        }
        written += static_cast<size_t>(got);
    }
    int got = 0;
    // On padded decryption the last block is held back until this call, which fails when its
    // padding is malformed, as it usually is with a wrong key.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &got) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    written += static_cast<size_t>(got);
    out.resize(written);
    return out;
}

// A negative length tells the PEM reader that no passphrase is available.
int NoPassphrase(char*, int, int, void*) {
    return -1;
}

PkeyPtr ReadPublicKey(std::string_view pem) {
    // The memory BIO takes an int length, and a negative one would make it look for a closing zero
    // that a string view need not have.
    if (pem.empty() || pem.size() > INT_MAX) return nullptr;
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    PkeyPtr key(PEM_read_bio_PUBKEY_ex(bio.get(), nullptr, NoPassphrase, nullptr,
                                       Library::Get().ctx(), nullptr));
    // The PEM reader accepts other kinds of key too; they are dropped here because the callers set
    // RSA padding.
    if (key && EVP_PKEY_is_a(key.get(), "RSA") != 1) key.reset();
    return key;
}

PkeyPtr ReadPrivateKey(std::string_view pem) {
    if (pem.empty() || pem.size() > INT_MAX) return nullptr;
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    // The callback refuses passphrases, so an encrypted key fails instead of prompting.
    PkeyPtr key(PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, NoPassphrase, nullptr,
                                           Library::Get().ctx(), nullptr));
    // As with public keys, only RSA passes; resetting the pointer frees the other key.
    if (key && EVP_PKEY_is_a(key.get(), "RSA") != 1) key.reset();
    return key;
}

std::optional<std::string> BioText(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied out before the BIO is
    // freed.
    const long n = BIO_get_mem_data(bio, &data);
    if (n <= 0 || data == nullptr) return std::nullopt;
    return std::string(data, static_cast<size_t>(n));
}

}  // namespace

// ---------------------------------------------------------------- Base64

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 5 bytes give (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Adding to i, not subtracting from the size, avoids an unsigned wrap for inputs under three
    // bytes. "Man" splits into 19, 22, 5 and 46, which is "TWFu".
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                           (uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                           uint32_t{static_cast<unsigned char>(bytes[i + 2])};
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte fills the first character and two bits of the second, the rest being zero: "M"
    // becomes "TQ==".
    if (rest == 1) {
        const uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        // Two bytes fill two characters and four bits of the third: "Ma" becomes "TWE=".
        const uint32_t v = (uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                           (uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Accepts just the padded form, without line breaks or spaces. Empty text gives an empty string.
// "TQ==" gives "M", while "TR==" gives no value because the bits after the first byte are 0001.
std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // At most two '=' are taken as padding; a third stays among the data characters and fails
        // the table lookup.
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    }
    // For "TQ==" two characters remain, and 2 * 6 / 8 gives room for one byte.
    const size_t dataChars = text.size() - padding;
    // Written in place: every four characters give three bytes, the rest one or two.
    std::string out(dataChars * 6 / 8, '\0');
    size_t o = 0;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < dataChars; ++i) {
        const int8_t v = kDecode[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;  // bad character, or '=' before the end
        // Old bits run off the top of the unsigned accumulator harmlessly, since only the lowest
        // `bits` bits are still wanted.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[o++] = static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    out.resize(o);
    // A padded final group must not carry set bits past the last whole byte: only one
    // text encodes a given byte string.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

// ---------------------------------------------------------------- DES / AES

std::optional<std::string> DesCbcEncrypt(std::string_view plain, std::string_view key,
                                         std::string_view iv) {
    // Padding is on, so the result is longer than the input: 8 bytes become 16.
    return RunCipher(Library::Get().des(), true, true, plain, key, iv);
}

std::optional<std::string> DesCbcDecrypt(std::string_view cipher, std::string_view key,
                                         std::string_view iv) {
    // Padded text has at least one block, so empty input cannot be valid; this also ensures that
    // the joined text below has a last byte.
    if (cipher.empty() || cipher.size() % 8 != 0) return std::nullopt;
    const EVP_CIPHER* des = Library::Get().des();
    // Each block deciphers from itself and the block before it: a long text is cut into parts
    // that are deciphered side by side, each starting from the last block of the part before.
    constexpr size_t kBlock = 8;
    // A part has at least 64 KiB, so a text below 128 KiB stays on the calling thread.
    constexpr size_t kMinPart = size_t{64} << 10;
    constexpr size_t kMaxParts = 4;
    size_t parts = 1;
    if constexpr (kHasThreads) {
        // hardware_concurrency may answer 0 when it cannot tell; that counts as one core.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        parts = std::min({kMaxParts, cores, cipher.size() / kMinPart});
    }
    // An IV of the wrong length also goes this way, and RunCipher refuses it.
    if (parts <= 1 || iv.size() != kBlock) return RunCipher(des, false, true, cipher, key, iv);
    const size_t blocks = cipher.size() / kBlock;
    std::vector<std::optional<std::string>> plain(parts);
    // Each run writes only its own slot of a vector that already has its full size, so the threads
    // need no lock.
    const auto run = [&](size_t p) {
        // Multiplying before dividing makes neighbouring parts meet exactly: 25000 blocks in 3
        // parts split at 8333 and 16666.
        const size_t from = blocks * p / parts, to = blocks * (p + 1) / parts;
        const std::string_view start = p == 0 ? iv : cipher.substr((from - 1) * kBlock, kBlock);
        // Padding is off because only the last part ends in it; it is checked once the parts are
        // joined.
        plain[p] = RunCipher(des, false, false,
                             cipher.substr(from * kBlock, (to - from) * kBlock), key, start);
    };
    std::vector<std::thread> helpers;
    for (size_t p = 1; p < parts; ++p) helpers.emplace_back(run, p);
    // The calling thread takes the first part itself, so one helper fewer is started than there
    // are parts.
    run(0);
    for (std::thread& t : helpers) t.join();
    std::string out;
    out.reserve(cipher.size());
    // The parts are joined in index order, whichever thread finished first, and one failed part
    // fails the whole text.
    for (const auto& part : plain) {
        if (!part) return std::nullopt;
        out += *part;
    }
    // PKCS#7: 1 to 8 bytes, each holding their number.
    const auto pad = static_cast<unsigned char>(out.back());
    if (pad == 0 || pad > kBlock) return std::nullopt;
    // The count is at most 8 and the text has at least 8 bytes, so the start cannot go below zero.
    // A last byte of 3 requires the last three bytes all to be 3.
    for (size_t i = out.size() - pad; i < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) != pad) return std::nullopt;
    }
    out.resize(out.size() - pad);
    return out;
}

std::optional<std::string> AesCbcEncryptNoPad(std::string_view data, std::string_view key,
                                              std::string_view iv) {
    // Without padding only whole blocks can be processed. Empty data passes and gives an empty
    // result when the key and IV lengths are right.
    if (data.size() % 16 != 0) return std::nullopt;
    return RunCipher(Library::Get().aes(key.size()), true, false, data, key, iv);
}

std::optional<std::string> AesCbcDecryptNoPad(std::string_view data, std::string_view key,
                                              std::string_view iv) {
    if (data.size() % 16 != 0) return std::nullopt;
    // The result is as long as the input; any filler the caller added before encrypting is still
    // in it.
    return RunCipher(Library::Get().aes(key.size()), false, false, data, key, iv);
}

// ---------------------------------------------------------------- RSA

std::optional<RsaKeyPair> RsaGenerate1024() {
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(Library::Get().ctx(), "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 1024) != 1 ||
        EVP_PKEY_generate(ctx.get(), &raw) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    // The generated key is owned from here on, so the returns below free it.
    PkeyPtr key(raw);
    BioPtr priv(BIO_new(BIO_s_mem()));
    BioPtr pub(BIO_new(BIO_s_mem()));
    // No cipher is passed, so the private key is written as unencrypted PEM, which ReadPrivateKey
    // needs because it refuses passphrases.
    if (!priv || !pub ||
        PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    auto privText = BioText(priv.get());
    auto pubText = BioText(pub.get());
    if (!privText || !pubText) return std::nullopt;
    return RsaKeyPair{std::move(*privText), std::move(*pubText)};
}

std::optional<std::string> RsaEncrypt(std::string_view publicPem, std::string_view data) {
    PkeyPtr key = ReadPublicKey(publicPem);
    if (!key) {
        ERR_clear_error();
        return std::nullopt;
    }
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(Library::Get().ctx(), key.get(), nullptr));
    size_t outLen = 0;
    // The call with a null output only asks for the buffer size; the one below encrypts. This
    // padding takes at least 11 bytes, so a 1024-bit key with its 128-byte modulus holds at most
    // 117 bytes of data, and longer data gives no value.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, Bytes(data), data.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    std::string out(outLen, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen,
                         Bytes(data), data.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    out.resize(outLen);
    return out;
}

std::optional<std::string> RsaDecrypt(std::string_view privatePem, std::string_view data) {
    PkeyPtr key = ReadPrivateKey(privatePem);
    if (!key) {
        ERR_clear_error();
        return std::nullopt;
    }
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(Library::Get().ctx(), key.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    // Newer OpenSSL answers bad padding with random bytes ("implicit rejection"); callers
    // here need a wrong key to be a failure, so ask for explicit rejection. Versions that
    // do not know the parameter already reject explicitly.
    unsigned int implicitRejection = 0;
    // The array keeps the address of implicitRejection, so that variable must live until the
    // parameters are set.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint("implicit-rejection", &implicitRejection),
        OSSL_PARAM_construct_end(),
    };
    // The result is left unchecked because a version that does not know the parameter may report
    // an error here, which is then cleared.
    EVP_PKEY_CTX_set_params(ctx.get(), params);
    ERR_clear_error();

    // A PKCS#1 v1.5 block is exactly the modulus size.
    if (data.size() != static_cast<size_t>(EVP_PKEY_get_size(key.get()))) return std::nullopt;
    size_t outLen = 0;
    // This asks for a buffer size, which can exceed the length of the real text.
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, Bytes(data), data.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    std::string out(outLen, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen,
                         Bytes(data), data.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    // The second call has put the true length into outLen, so the unused tail of the buffer is cut
    // off.
    out.resize(outLen);
    return out;
}

}  // namespace engine::crypto
