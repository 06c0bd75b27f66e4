// Tests of Base64 and the DES, AES and RSA ciphers.
#include "engine/Crypto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BuildConfig.h"

namespace engine::crypto {
namespace {

std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// ---------------------------------------------------------------- Base64

TEST(CryptoBase64, KnownVectorsBothWays) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},  // the two non-alphanumeric digits
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text) << text;
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
}

TEST(CryptoBase64, LongInputHasNoLineBreaksAndRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += AllBytes();
    const std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(text), bytes);
}

TEST(CryptoBase64, RejectsMalformedText) {
    const std::vector<std::string> bad = {
        "Zg",     // length not a multiple of 4
        "Zg=",    // padding short
        "Zm9vY",  // stray character
        "Zm9-",   // URL-safe alphabet
        "Zm9_",
        "Zm9v\n",     // line break
        "Zm9v YmFy",  // space
        "Zm 9",
        "====",      // only padding
        "Z===",      // three padding characters
        "=Zg=",      // padding in front
        "Zg==Zg==",  // padding in the middle
        "Zm=v",
        "Zh==",  // set bits past the last byte
        "Zm9=",      std::string("Zm9\0", 4),
        "Zm9\xc3",  // non-ASCII
    };
    for (const auto& text : bad) EXPECT_EQ(Base64Decode(text), std::nullopt) << '"' << text << '"';
}

// ---------------------------------------------------------------- DES

const std::string kDesKey = FromHex("0123456789abcdef");
const std::string kDesIv = FromHex("1234567890abcdef");

TEST(CryptoDes, MatchesPublishedCbcVector) {
    // The classic DES CBC example; the last block is the PKCS#7 padding block.
    const auto cipher = DesCbcEncrypt("Now is the time for all ", kDesKey, kDesIv);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(*cipher, FromHex("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"
                               "62c16a27e4fcf277"));
    EXPECT_EQ(DesCbcDecrypt(*cipher, kDesKey, kDesIv), "Now is the time for all ");
}

TEST(CryptoDes, SaveKeyRoundTripsAndPadsToWholeBlocks) {
    const std::string key = buildconfig::SAVE_DES_KEY;
    const std::string iv = buildconfig::SAVE_DES_IV;
    ASSERT_EQ(key.size(), 8u);
    ASSERT_EQ(iv.size(), 8u);
    std::string plain;
    for (size_t len = 0; len <= 17; ++len) {
        const auto cipher = DesCbcEncrypt(plain, key, iv);
        ASSERT_TRUE(cipher.has_value()) << len;
        EXPECT_EQ(cipher->size(), (len / 8 + 1) * 8) << len;
        EXPECT_EQ(DesCbcDecrypt(*cipher, key, iv), plain) << len;
        plain += static_cast<char>('a' + len);
    }
    const std::string doc = "{\"名字\":\"小狗\",\"bytes\":\"" + AllBytes() + "\"}";
    EXPECT_EQ(DesCbcDecrypt(DesCbcEncrypt(doc, key, iv).value(), key, iv), doc);
}

TEST(CryptoDes, ALongTextDeciphersAlikeInPartsAndItsDamageStaysInTheBlocksItTouches) {
    // Long enough to be deciphered in parts, of a length that ends a part mid-way.
    std::string plain;
    for (int i = 0; plain.size() < (size_t{600} << 10); ++i) plain += std::to_string(i * 7919) + ",";
    const std::string cipher = DesCbcEncrypt(plain, kDesKey, kDesIv).value();
    EXPECT_EQ(DesCbcDecrypt(cipher, kDesKey, kDesIv), plain);
    EXPECT_EQ(DesCbcDecrypt(cipher, FromHex("1123456789abcdef"), kDesIv), std::nullopt);
    // CBC: a changed block spoils itself and the next one, wherever it lies.
    for (size_t at : {size_t{0}, cipher.size() / 4 - 8, cipher.size() / 2, cipher.size() / 2 + 8}) {
        std::string damaged = cipher;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        const auto got = DesCbcDecrypt(damaged, kDesKey, kDesIv);
        ASSERT_TRUE(got.has_value()) << at;
        ASSERT_EQ(got->size(), plain.size()) << at;
        const size_t block = at / 8 * 8;
        EXPECT_EQ(got->substr(0, block), plain.substr(0, block)) << at;
        EXPECT_NE(got->substr(block, 8), plain.substr(block, 8)) << at;
        EXPECT_EQ(got->substr(block + 16), plain.substr(block + 16)) << at;
    }
}

TEST(CryptoDes, WrongKeyOrDamagedInputGivesNoPlaintext) {
    const std::string plain = "{\"version\":1,\"stars\":42}";
    const std::string cipher = DesCbcEncrypt(plain, kDesKey, kDesIv).value();

    // (DES ignores the low bit of each key byte, so these keys differ in other bits.)
    for (const std::string& key :
         {FromHex("1123456789abcdef"), FromHex("0123456789abcd0f"), std::string("pyPets08")}) {
        EXPECT_EQ(DesCbcDecrypt(cipher, key, kDesIv), std::nullopt) << key;
    }

    EXPECT_EQ(DesCbcDecrypt(cipher.substr(0, cipher.size() - 1), kDesKey, kDesIv), std::nullopt);
    EXPECT_EQ(DesCbcDecrypt(cipher.substr(0, cipher.size() - 8), kDesKey, kDesIv), std::nullopt);
    EXPECT_EQ(DesCbcDecrypt("", kDesKey, kDesIv), std::nullopt);
    std::string flipped = cipher;
    flipped.back() = static_cast<char>(flipped.back() ^ 0x40);
    EXPECT_EQ(DesCbcDecrypt(flipped, kDesKey, kDesIv), std::nullopt);
}

TEST(CryptoDes, RejectsKeyAndIvOfWrongLength) {
    for (std::string_view key : {"", "1234567", "123456789"}) {
        EXPECT_EQ(DesCbcEncrypt("abc", key, kDesIv), std::nullopt) << key.size();
        EXPECT_EQ(DesCbcDecrypt(std::string(8, 'x'), key, kDesIv), std::nullopt) << key.size();
    }
    EXPECT_EQ(DesCbcEncrypt("abc", kDesKey, "1234567"), std::nullopt);
    EXPECT_EQ(DesCbcEncrypt("abc", kDesKey, ""), std::nullopt);
}

// ---------------------------------------------------------------- AES

TEST(CryptoAes, MatchesPublishedCbcVectorWithoutPadding) {
    const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    const auto cipher = AesCbcEncryptNoPad(plain, key, iv);
    EXPECT_EQ(cipher, FromHex("7649abac8119b246cee98e9b12e9197d"));  // no extra padding block
    EXPECT_EQ(AesCbcDecryptNoPad(cipher.value(), key, iv), plain);
}

TEST(CryptoAes, EveryKeySizeRoundTrips) {
    const std::string iv = buildconfig::AES_IV;
    ASSERT_EQ(iv.size(), 16u);
    ASSERT_EQ(std::strlen(buildconfig::AES_KEY), 16u);
    const std::string data = AllBytes();  // 16 blocks
    for (const std::string& key :
         {std::string(buildconfig::AES_KEY), std::string(24, 'k'), std::string(32, 'K')}) {
        const auto cipher = AesCbcEncryptNoPad(data, key, iv);
        ASSERT_TRUE(cipher.has_value()) << key.size();
        EXPECT_EQ(cipher->size(), data.size());
        EXPECT_NE(*cipher, data);
        EXPECT_EQ(AesCbcDecryptNoPad(*cipher, key, iv), data) << key.size();
    }
}

TEST(CryptoAes, RejectsPartialBlocksAndBadKeyOrIv) {
    const std::string key = buildconfig::AES_KEY;
    const std::string iv = buildconfig::AES_IV;
    for (size_t len : {1u, 15u, 17u, 31u}) {
        const std::string data(len, 'a');
        EXPECT_EQ(AesCbcEncryptNoPad(data, key, iv), std::nullopt) << len;
        EXPECT_EQ(AesCbcDecryptNoPad(data, key, iv), std::nullopt) << len;
    }
    const std::string block(16, 'a');
    EXPECT_EQ(AesCbcEncryptNoPad(block, std::string(15, 'k'), iv), std::nullopt);
    EXPECT_EQ(AesCbcEncryptNoPad(block, std::string(20, 'k'), iv), std::nullopt);
    EXPECT_EQ(AesCbcEncryptNoPad(block, key, std::string(15, 'v')), std::nullopt);
    EXPECT_EQ(AesCbcDecryptNoPad(block, key, ""), std::nullopt);
}

// ---------------------------------------------------------------- RSA

class CryptoRsa : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        keys_ = RsaGenerate1024();
        other_ = RsaGenerate1024();
    }
    static inline std::optional<RsaKeyPair> keys_;
    static inline std::optional<RsaKeyPair> other_;
};

TEST_F(CryptoRsa, GeneratesPemKeyPairs) {
    ASSERT_TRUE(keys_.has_value());
    ASSERT_TRUE(other_.has_value());
    EXPECT_EQ(keys_->privatePem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(keys_->publicPem.rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
    EXPECT_NE(keys_->publicPem, other_->publicPem);
}

TEST_F(CryptoRsa, RoundTripsUpToTheLargestBlock) {
    ASSERT_TRUE(keys_.has_value());
    // PKCS#1 v1.5 with a 1024-bit key carries at most 128 - 11 bytes.
    for (size_t len : {0u, 1u, 3u, 117u}) {
        const std::string data = AllBytes().substr(256 - len);
        const auto cipher = RsaEncrypt(keys_->publicPem, data);
        ASSERT_TRUE(cipher.has_value()) << len;
        EXPECT_EQ(cipher->size(), 128u);
        EXPECT_EQ(RsaDecrypt(keys_->privatePem, *cipher), data) << len;
    }
    EXPECT_EQ(RsaEncrypt(keys_->publicPem, std::string(118, 'x')), std::nullopt);
    // The padding is random: the same message enciphers differently each time.
    EXPECT_NE(RsaEncrypt(keys_->publicPem, "abc"), RsaEncrypt(keys_->publicPem, "abc"));
}

TEST_F(CryptoRsa, MissingOrWrongKeysFail) {
    ASSERT_TRUE(keys_.has_value());
    EXPECT_EQ(RsaEncrypt("", "abc"), std::nullopt);
    EXPECT_EQ(RsaEncrypt("not a key", "abc"), std::nullopt);
    EXPECT_EQ(RsaEncrypt(keys_->privatePem, "abc"), std::nullopt);  // not a public key block
    EXPECT_EQ(RsaDecrypt("", std::string(128, 'x')), std::nullopt);
    EXPECT_EQ(RsaDecrypt(keys_->publicPem, std::string(128, 'x')), std::nullopt);

    const std::string cipher = RsaEncrypt(keys_->publicPem, "secret").value();
    EXPECT_EQ(RsaDecrypt(other_->privatePem, cipher), std::nullopt);
    EXPECT_EQ(RsaDecrypt(keys_->privatePem, cipher.substr(1)), std::nullopt);
    EXPECT_EQ(RsaDecrypt(keys_->privatePem, ""), std::nullopt);
    std::string damaged = cipher;
    damaged[5] = static_cast<char>(damaged[5] ^ 1);
    EXPECT_EQ(RsaDecrypt(keys_->privatePem, damaged), std::nullopt);
}

}  // namespace
}  // namespace engine::crypto
