// The scoped settings store over the engine's settings store and the save cipher.
#include "game/save/LocalDataManager.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Portability.h"
#include "game/save/AESEncryption.h"

using engine::PlayerPrefs;

// Turns strings, integers and floats into text, enciphers that text and keeps it in PlayerPrefs
// under a key that normally carries a level number. Setters pass through GetKey and Write; getters
// pass through GetKey and Read, then parse what comes back. The current level and the fragment
// lists are static, so changing GameDifficulty makes the same name lead to another stored value.
// Awake brings back the highest level but leaves the current one alone until SaveGameDifficulty
// runs.
engine::Ref<LocalDataManager> LocalDataManager::Instance;

namespace {

// A fragment matches anywhere in the name, so an empty fragment would match every name, while an
// empty list matches none.
bool ContainsAny(const std::string& name, const std::vector<std::string>& fragments) {
    for (const std::string& f : fragments) {
        if (name.find(f) != std::string::npos) return true;
    }
    return false;
}

std::string Scoped(int32_t level, const std::string& name) {
    return std::to_string(level) + "-" + name;
}

// The text without the spaces around it.
std::string_view Trim(std::string_view s) {
    const char* kSpace = " \t\r\n\f\v";
    size_t a = s.find_first_not_of(kSpace);
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(kSpace);
    return s.substr(a, b - a + 1);
}

}  // namespace

namespace local_data {

int32_t ParseInt(const std::string& text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up: for "12a" the parser stops after 12 and the result is still
    // 0. 2147483648 does not fit and gives 0 too.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 0;
    return value;
}

float ParseFloat(const std::string& text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float value = 0;
    auto [end, ec] = engine::FromChars(s.data(), s.data() + s.size(), value);
    // "inf", "-inf" and "nan" are what FloatText writes for those values.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 0;
    return value;
}

std::string FloatText(float value) {
    char buf[32];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

}  // namespace local_data

// An older component that goes away after a newer one woke must not clear the newer one's
// registration.
LocalDataManager::~LocalDataManager() {
    if (Instance == this) Instance = nullptr;
}

void LocalDataManager::Awake() {
    Instance = this;
    GetGameDifficulty();
}

// The first list that matches wins, so a name matching both commonKey and commonKey2 stays
// unscoped. With no match at level 2, "Coins" becomes "2-Coins".
std::string LocalDataManager::GetKey(const std::string& name) {
    if (ContainsAny(name, commonKey)) return name;
    if (ContainsAny(name, commonKey2)) return Scoped(0, name);
    if (ContainsAny(name, commonKey3)) return Scoped(1, name);
    return Scoped(GameDifficulty, name);
}

// When enciphering fails, the store is not touched and an earlier value under the key remains.
void LocalDataManager::Write(const std::string& key, const std::string& text) {
    auto stored = AESEncryption::Md5Encrypt(text);
    if (!stored) {
        engine::Log::Info("settings: the value of \"" + key +
                          "\" could not be enciphered; not stored");
        return;
    }
    PlayerPrefs::SetString(key, *stored);
}

// The result tells whether the key exists, not whether its value was readable. An undecipherable
// value returns true with empty text, so GetInt then gives 0 and not the caller's default.
bool LocalDataManager::Read(const std::string& key, std::string& out) {
    out.clear();
    if (!PlayerPrefs::HasKey(key)) return false;
    std::string failure;
    auto text = AESEncryption::Md5Decrypt(PlayerPrefs::GetString(key), &failure);
    if (!text) {
        engine::Log::Info("settings: the stored value of \"" + key + "\" " + failure +
                          "; read as empty");
        return true;
    }
    out = std::move(*text);
    return true;
}

void LocalDataManager::SetString(const std::string& name, const std::string& value) {
    Write(GetKey(name), value);
}

void LocalDataManager::SetInt(const std::string& name, int32_t value) {
    Write(GetKey(name), std::to_string(value));
}

void LocalDataManager::SetFloat(const std::string& name, float value) {
    Write(GetKey(name), local_data::FloatText(value));
}

std::string LocalDataManager::GetString(const std::string& name, const std::string& defaultValue) {
    std::string text;
    return Read(GetKey(name), text) ? text : defaultValue;
}

int32_t LocalDataManager::GetInt(const std::string& name, int32_t defaultValue) {
    std::string text;
    return Read(GetKey(name), text) ? local_data::ParseInt(text) : defaultValue;
}

float LocalDataManager::GetFloat(const std::string& name, float defaultValue) {
    std::string text;
    return Read(GetKey(name), text) ? local_data::ParseFloat(text) : defaultValue;
}

bool LocalDataManager::HasKey(const std::string& name) {
    return PlayerPrefs::HasKey(GetKey(name));
}

void LocalDataManager::DeleteKey(const std::string& name) {
    PlayerPrefs::DeleteKey(GetKey(name));
}

void LocalDataManager::DeleteAll() {
    PlayerPrefs::DeleteAll();
}

bool LocalDataManager::Save() {
    return PlayerPrefs::Save();
}

// Reads the key as it stands, since scoping it would depend on the level. With no stored value the
// level in memory is kept.
void LocalDataManager::GetGameDifficulty() {
    std::string text;
    if (Read(GameDifficultyKey, text)) GameDifficultyTop = local_data::ParseInt(text);
}

// From top 1 and current 1 both become 2. From top 2 and current 0, as after a fresh start,
// nothing is raised and the current level jumps to 2.
void LocalDataManager::SaveGameDifficulty() {
    if (GameDifficultyTop <= 1 && GameDifficulty == GameDifficultyTop) ++GameDifficultyTop;
    GameDifficulty = GameDifficultyTop;
    Write(GameDifficultyKey, std::to_string(GameDifficultyTop));
}

// Resets memory only; stored values and Instance stay.
void LocalDataManager::ResetForTests() {
    GameDifficultyTop = 0;
    GameDifficulty = 0;
    commonKey.clear();
    commonKey2.clear();
    commonKey3.clear();
}
