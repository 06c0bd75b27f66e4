// Tests of the utilities beside the save store: the scoped settings store and its difficulty
// level, masked numbers, JSON records in the settings, the AES utility, double Base64, RSA
// before and after keys, URL decoding and the developer text files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "engine/Crypto.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/ToolManager.h"
#include "game/save/AESEncryption.h"
#include "game/save/LocalDataManager.h"
#include "game/save/SafeNumber.h"
#include "game/save/SettingsExtend.h"
#include "game/save/TimeManager.h"
#include "game/save/UEncrypt.h"
#include "game/save/URLDecode.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::PlayerPrefs;
namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

class SaveUtilities : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("save-utilities");
        LocalDataManager::ResetForTests();
        UEncrypt::privateKey.clear();
        UEncrypt::publicKey.clear();
        ToolManager::_path.clear();
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "log") lines_.emplace_back(text);
        });
    }
    void TearDown() override {
        LocalDataManager::ResetForTests();
        UEncrypt::privateKey.clear();
        UEncrypt::publicKey.clear();
        GameWorld::TearDown();
    }

    // The decrypted text stored under a settings key (not scoped).
    static std::string StoredText(const std::string& key) {
        EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
        return AESEncryption::Md5Decrypt(PlayerPrefs::GetString(key)).value_or("<no text>");
    }

    std::vector<std::string> lines_;
};

// ---------------------------------------------------------------- scoped settings

struct KeyCase {
    std::vector<std::string> common, common2, common3;
    int level;
    std::string name;
    std::string key;
};

TEST_F(SaveUtilities, GetKeyScopesByTheFirstListThatMatchesThenByTheLevel) {
    const KeyCase cases[] = {
        {{}, {}, {}, 0, "timeItem_0", "0-timeItem_0"},
        {{}, {}, {}, 2, "a", "2-a"},
        {{"sound"}, {}, {}, 2, "soundOn", "soundOn"},
        {{}, {"Best"}, {}, 2, "myBestScore", "0-myBestScore"},
        {{}, {"best"}, {}, 2, "myBestScore", "2-myBestScore"},  // fragments match case and all
        {{}, {}, {"best"}, 0, "bestScore", "1-bestScore"},
        // The first list wins over the later ones.
        {{"x"}, {"x"}, {"x"}, 2, "xy", "xy"},
        {{}, {"y"}, {"y"}, 2, "y", "0-y"},
        // A fragment matches anywhere in the name, and only then.
        {{"zzz"}, {"q"}, {"w"}, 1, "abc", "1-abc"},
    };
    for (const KeyCase& c : cases) {
        LocalDataManager::commonKey = c.common;
        LocalDataManager::commonKey2 = c.common2;
        LocalDataManager::commonKey3 = c.common3;
        LocalDataManager::GameDifficulty = c.level;
        EXPECT_EQ(LocalDataManager::GetKey(c.name), c.key) << c.name << " at level " << c.level;
    }
}

TEST_F(SaveUtilities, ValuesAreStoredEncipheredUnderTheScopedKeyAndReadBack) {
    LocalDataManager::SetInt("a", 5);
    EXPECT_EQ(LocalDataManager::GetInt("a"), 5);
    EXPECT_NE(PlayerPrefs::GetString("0-a"), "5");
    EXPECT_EQ(StoredText("0-a"), "5");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));

    LocalDataManager::SetString("name", "小猫 cat");
    EXPECT_EQ(LocalDataManager::GetString("name"), "小猫 cat");
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (float f : {0.1f, -2.5e-7f, 123456.78f, 0.0f, kInf, -kInf}) {
        LocalDataManager::SetFloat("f", f);
        EXPECT_EQ(LocalDataManager::GetFloat("f"), f);
    }
    LocalDataManager::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(LocalDataManager::GetFloat("f")));

    // Absent names give the fallback; stored text that is not a number reads as 0.
    EXPECT_EQ(LocalDataManager::GetInt("absent", 7), 7);
    EXPECT_EQ(LocalDataManager::GetInt("absent"), 0);
    EXPECT_EQ(LocalDataManager::GetString("absent", "d"), "d");
    EXPECT_EQ(LocalDataManager::GetFloat("absent", 1.5f), 1.5f);
    LocalDataManager::SetString("word", "five");
    EXPECT_EQ(LocalDataManager::GetInt("word", 7), 0);
    EXPECT_EQ(LocalDataManager::GetFloat("word", 7), 0);

    // Another level is another key.
    LocalDataManager::GameDifficulty = 1;
    EXPECT_EQ(LocalDataManager::GetInt("a", -1), -1);
    LocalDataManager::SetInt("a", 9);
    LocalDataManager::GameDifficulty = 0;
    EXPECT_EQ(LocalDataManager::GetInt("a"), 5);

    LocalDataManager::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("0-a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("1-a"));
    LocalDataManager::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("1-a"));
}

TEST_F(SaveUtilities, NumbersParseAsWholeDecimalTextsOnly) {
    const std::pair<const char*, int> cases[] = {
        {"42", 42},  {" -17 ", -17}, {"+3", 3},         {"2147483647", 2147483647},
        {"", 0},     {"12abc", 0},   {"2147483648", 0}, {"1.5", 0},
        {"0x10", 0}, {"- 1", 0},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(local_data::ParseInt(text), value) << '"' << text << '"';
    }
}

TEST_F(SaveUtilities, AStoredValueThatDoesNotDecryptReadsAsEmptyWithOneLine) {
    PlayerPrefs::SetString("0-broken", "not the cipher's text");
    EXPECT_EQ(LocalDataManager::GetString("broken", "fallback"), "");
    EXPECT_EQ(LocalDataManager::GetInt("broken", 7), 0);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NE(lines_[0].find("0-broken"), std::string::npos) << lines_[0];
}

TEST_F(SaveUtilities, GameDifficultyClimbsZeroOneTwoAndStaysThereAcrossARestart) {
    // After each call: the highest level, the current level, the stored text.
    const int expected[][2] = {{1, 1}, {2, 2}, {2, 2}};
    for (const auto& [top, current] : expected) {
        LocalDataManager::SaveGameDifficulty();
        EXPECT_EQ(LocalDataManager::GameDifficultyTop, top);
        EXPECT_EQ(LocalDataManager::GameDifficulty, current);
        EXPECT_EQ(StoredText("GameDifficulty"), std::to_string(top));
    }
    // A new run loads the highest level only; the current level starts at 0 and returns to
    // the highest one with the next call.
    LocalDataManager::ResetForTests();
    StartEngine();
    LocalDataManager* manager =
        engine::GameObject::Create("settings")->AddComponent<LocalDataManager>();
    EXPECT_EQ(LocalDataManager::Instance, manager);
    EXPECT_EQ(LocalDataManager::GameDifficultyTop, 2);
    EXPECT_EQ(LocalDataManager::GameDifficulty, 0);
    LocalDataManager::SaveGameDifficulty();
    EXPECT_EQ(LocalDataManager::GameDifficulty, 2);

    // A level reached of 1 and a current level of 0: the call only returns to level 1.
    LocalDataManager::GameDifficultyTop = 1;
    LocalDataManager::GameDifficulty = 0;
    LocalDataManager::SaveGameDifficulty();
    EXPECT_EQ(LocalDataManager::GameDifficultyTop, 1);
    EXPECT_EQ(LocalDataManager::GameDifficulty, 1);

    // A stored level that is not a number loads as 0.
    PlayerPrefs::SetString("GameDifficulty", *AESEncryption::Md5Encrypt("high"));
    LocalDataManager::GetGameDifficulty();
    EXPECT_EQ(LocalDataManager::GameDifficultyTop, 0);
}

// ---------------------------------------------------------------- masked numbers, records

static_assert(Mask != 0, "the tests below need a mask that changes the number");

TEST_F(SaveUtilities, MaskedNumbersGiveBackTheirValueButNeverHoldIt) {
    for (int32_t v : {12, 0, -1, 2147483647, -2147483647 - 1}) {
        SafeInteger s = v;
        EXPECT_EQ(static_cast<int32_t>(s), v);
        EXPECT_EQ(s.ToString(), std::to_string(v));
        EXPECT_NE(s.m_iValue, v);
    }
    for (int64_t v : {int64_t{12}, int64_t{0x1234567800000012}, int64_t{-5}}) {
        SafeLong s = v;
        EXPECT_EQ(static_cast<int64_t>(s), v);
        EXPECT_EQ(s.ToString(), std::to_string(v));
        EXPECT_NE(s.m_lValue, v);
        // Only the low half is masked.
        EXPECT_EQ(static_cast<uint64_t>(s.m_lValue) >> 32, static_cast<uint64_t>(v) >> 32);
    }
}

TEST_F(SaveUtilities, RecordsAreStoredAsPlainJsonUnderTheirTypeNameAndNullsStoreNothing) {
    TimeItem item;
    item.TimeKey = "egg";
    item.Minute = 2;
    item.Second = 30;
    SettingsExtend::Save("hatch", &item);
    EXPECT_EQ(PlayerPrefs::GetString("TimeItem.hatch"),
              R"({"TimeKey":"egg","Minute":2,"Second":30,"End":false})");
    TimeItem back = SettingsExtend::GetValue("hatch", &item);
    EXPECT_EQ(back.TimeKey, "egg");
    EXPECT_EQ(back.Second, 30);

    SettingsExtend::Save<TimeItem>("none", nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("TimeItem.none"));
    EXPECT_EQ(SettingsExtend::GetValue<TimeItem>("hatch", nullptr).TimeKey, "");
    EXPECT_EQ(lines_, (std::vector<std::string>{"can not save null value at none",
                                                "object cant not be null hatch"}));
}

// ---------------------------------------------------------------- AES and Base64

TEST_F(SaveUtilities, AesPadsToTheNextBlockWithACountOfZeroBytes) {
    // Computed with the OpenSSL command line over the padded buffers:
    //   printf 'abcdefghijklmno\x00' | openssl enc -aes-128-cbc -nopad -K <key> -iv <iv>
    //   printf 'abcdefghijklmnop' + 15 x '\x00' + '\x0f' | openssl enc ... (same key and iv)
    // with key and iv the hex of AES_KEY and AES_IV below.
    if (std::string(buildconfig::AES_KEY) != "PinyinPetsAES128" ||
        std::string(buildconfig::AES_IV) != "letterToneVec016") {
        GTEST_SKIP() << "the known answers were computed for another AES_KEY and AES_IV";
    }
    struct Case {
        std::string text;
        std::string cipherHex;
        unsigned char lastPlainByte;
    };
    const Case cases[] = {
        {"abcdefghijklmno", "33866e9dbf3168c8a42e6b04201b88f6", 0},
        {"abcdefghijklmnop", "15728737c37c4b18b7fb121f7724084863a7609d0a2719f22035b24381b12278",
         15},
    };
    for (const Case& c : cases) {
        auto text = AESEncryption::AESEncrypt(c.text);
        ASSERT_TRUE(text);
        auto bytes = engine::crypto::Base64Decode(*text);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Hex(*bytes), c.cipherHex) << c.text;
        auto plain =
            engine::crypto::AesCbcDecryptNoPad(*bytes, AESEncryption::strKey, AESEncryption::_key1);
        ASSERT_TRUE(plain);
        EXPECT_EQ(static_cast<unsigned char>(plain->back()), c.lastPlainByte);
        EXPECT_EQ(AESEncryption::AESDecrypt(*text), c.text);

        auto raw = AESEncryption::AESEncrypt(std::vector<uint8_t>(c.text.begin(), c.text.end()));
        ASSERT_TRUE(raw);
        EXPECT_EQ(std::string(raw->begin(), raw->end()), *bytes);
    }
}

TEST_F(SaveUtilities, AesRoundTripsAnyTextAndRefusesWhatItDidNotWrite) {
    for (std::string text : {std::string(), std::string("小猫钓鱼"), std::string(100, 'x'),
                             std::string("ends in zeros\0\0", 15)}) {
        auto cipher = AESEncryption::AESEncrypt(text);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(AESEncryption::AESDecrypt(*cipher), text);
    }
    // A buffer whose count byte says 3 zero bytes where there are none.
    std::string badPad(16, 'a');
    badPad.back() = 3;
    auto enciphered =
        engine::crypto::AesCbcEncryptNoPad(badPad, AESEncryption::strKey, AESEncryption::_key1);
    ASSERT_TRUE(enciphered);
    std::string tooManyZeros(16, '\0');
    tooManyZeros.back() = 15;  // 15 zeros and the count: the empty text, as written
    auto empty = engine::crypto::AesCbcEncryptNoPad(tooManyZeros, AESEncryption::strKey,
                                                    AESEncryption::_key1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(AESEncryption::AESDecrypt(engine::crypto::Base64Encode(*empty)), "");
    for (const std::string& bad :
         {std::string("not base64!"), engine::crypto::Base64Encode("short"),
          engine::crypto::Base64Encode(*enciphered)}) {
        EXPECT_FALSE(AESEncryption::AESDecrypt(bad)) << bad;
    }
}

TEST_F(SaveUtilities, Base64IsAppliedTwice) {
    EXPECT_EQ(AESEncryption::Base64Encode("abc"), "WVdKag==");  // "abc" -> "YWJj" -> ...
    EXPECT_EQ(AESEncryption::Base64Decode("WVdKag=="), "abc");
    EXPECT_EQ(AESEncryption::Base64Decode(AESEncryption::Base64Encode("拼音")), "拼音");
    EXPECT_FALSE(AESEncryption::Base64Decode("YWJj"));  // once only: "abc" is not Base64
    EXPECT_FALSE(AESEncryption::Base64Decode("%%%"));
}

// ---------------------------------------------------------------- RSA

TEST_F(SaveUtilities, RsaBeforeKeysFailsWithOneLineAndWorksOnceKeysExist) {
    EXPECT_FALSE(UEncrypt::RSAEncrypt("hello"));
    EXPECT_FALSE(UEncrypt::RSADecrypt("hello"));
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NE(lines_[0].find("no public key"), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[1].find("no private key"), std::string::npos) << lines_[1];

    lines_.clear();
    ASSERT_TRUE(UEncrypt::RSAGenerateKey());
    ASSERT_EQ(lines_.size(), 1u);
    // The key's line breaks are escaped: one log event is one line.
    EXPECT_EQ(lines_[0], engine::Log::OneLine("publicKey :" + UEncrypt::publicKey));
    EXPECT_NE(UEncrypt::privateKey.find("PRIVATE KEY"), std::string::npos);
    auto cipher = UEncrypt::RSAEncrypt("hello");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 128u);
    EXPECT_EQ(UEncrypt::RSADecrypt(*cipher), "hello");
}

TEST_F(SaveUtilities, DesTakesTheCallersKeys) {
    auto cipher = UEncrypt::DESEncrypt("abc", "12345678", "abcdefgh");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(UEncrypt::DESDecrypt(*cipher, "12345678", "abcdefgh"), "abc");
    EXPECT_NE(UEncrypt::DESDecrypt(*cipher, "87654321", "abcdefgh"), "abc");
    EXPECT_FALSE(UEncrypt::DESEncrypt("abc", "short", "abcdefgh"));
}

// ---------------------------------------------------------------- URL decoding

TEST_F(SaveUtilities, UrlDecodeTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"a+b", "a b"},
        {"%41", "A"},
        {"%u4E2D", "中"},
        {"%u4e2d%u6587", "中文"},
        {"%zz", "%zz"},
        {"%%41", "%A"},
        {"plain text", "plain text"},
        {"%4", "%4"},      // fewer than two characters after the %
        {"%u12", "%u12"},  // too short for %u, and u is not a hex digit
        {"%uZZZZ", "%uZZZZ"},
        {"%E4%B8%AD", "中"},                   // UTF-8 bytes
        {"%FF+", "\xEF\xBF\xBD "},             // a byte UTF-8 cannot read
        {"%uD83D%uDE00", "\xF0\x9F\x98\x80"},  // a surrogate pair
        {"%uD83D", "\xEF\xBF\xBD"},            // a lone half
        {"caf\xC3\xA9+au+lait", "caf\xC3\xA9 au lait"},
        {"100%", "100%"},
        {"%２０", "%２０"},  // full-width digits are not hexadecimal
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(URLDecode::UrlDecode(in), out) << in;
    EXPECT_EQ(URLDecode::UrlDecode("%E9+%u00E9", UrlEncoding::Latin1), "\xC3\xA9 \xC3\xA9");
}

// ---------------------------------------------------------------- text files

TEST_F(SaveUtilities, TextFilesLiveUnderTheDataFolderAndAMissingFileReadsEmpty) {
    const fs::path folder = PlayerPrefs::Folder() / buildconfig::TEXT_FILE_DIR;
    EXPECT_EQ(ToolManager::TextFolder(), folder);
    EXPECT_EQ(ToolManager::LoadTxt(folder / "missing.txt"), "");
    EXPECT_EQ(ToolManager::LoadTxt(scratch()), "");  // a folder is no file

    ASSERT_TRUE(ToolManager::SaveTxt("words.txt", std::vector<std::string>{"ba", "爸爸", ""}));
    EXPECT_EQ(ToolManager::LoadTxt(folder / "words.txt"), "ba\n爸爸\n\n");
    EXPECT_EQ(lines_.back(), "----------- save " + (folder / "words.txt").string());
    ASSERT_TRUE(ToolManager::SaveTxt("words.txt", std::string("ma")));
    EXPECT_EQ(ToolManager::LoadTxt(folder / "words.txt"), "ma\n");

    ToolManager::_path = scratch() / "elsewhere";
    ASSERT_TRUE(ToolManager::SaveTxt("a.txt", std::string("x")));
    EXPECT_EQ(ToolManager::LoadTxt(scratch() / "elsewhere" / "a.txt"), "x\n");
    // A folder that cannot be made: one line, nothing written.
    std::ofstream(scratch() / "file") << "in the way";
    ToolManager::_path = scratch() / "file" / "sub";
    EXPECT_FALSE(ToolManager::SaveTxt("a.txt", std::string("x")));
    EXPECT_NE(lines_.back().find("cannot make the folder"), std::string::npos) << lines_.back();

    // A name that leads out of the folder is refused, and nothing is written anywhere.
    ToolManager::_path = scratch() / "texts" / "inner";
    fs::create_directories(ToolManager::_path);
    for (const std::string& name :
         {(scratch() / "abs.txt").string(), std::string("../out.txt"),
          std::string("a/../../out.txt"), std::string(".."), std::string("")}) {
        EXPECT_FALSE(ToolManager::SaveTxt(name, std::string("x"))) << name;
        EXPECT_NE(lines_.back().find("refused"), std::string::npos) << lines_.back();
    }
    EXPECT_FALSE(fs::exists(scratch() / "abs.txt"));
    EXPECT_FALSE(fs::exists(scratch() / "texts" / "out.txt"));
    EXPECT_FALSE(fs::exists(scratch() / "out.txt"));
    ToolManager::_path.clear();
}

}  // namespace
