// The typed front of the settings store: strings, integers and floats under names scoped by the
// game difficulty level, every value enciphered with the save cipher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"

class LocalDataManager : public engine::Component {
  public:
    // The component, set when it wakes; cleared when that component goes away.
    static engine::Ref<LocalDataManager> Instance;

    // The scoping format: level, a hyphen, the name.
    static constexpr const char* _key = "{0}-{1}";
    // The settings key (not scoped) of the highest level reached.
    static constexpr const char* GameDifficultyKey = "GameDifficulty";

    // The highest level reached: 0 until loaded or raised.
    static inline int32_t GameDifficultyTop = 0;
    // The current level, used for scoping: 0 at start.
    static inline int32_t GameDifficulty = 0;
    // Name fragments: names holding one are not scoped (commonKey), always scoped with level 0
    // (commonKey2) or always with level 1 (commonKey3). All empty.
    static inline std::vector<std::string> commonKey;
    static inline std::vector<std::string> commonKey2;
    static inline std::vector<std::string> commonKey3;

    ~LocalDataManager() override;
    // Registers the component and loads the highest level reached.
    void Awake() override;

    // The settings key of a name (see commonKey to commonKey3).
    static std::string GetKey(const std::string& name);

    static void SetString(const std::string& name, const std::string& value);
    static void SetInt(const std::string& name, int32_t value);
    static void SetFloat(const std::string& name, float value);

    // The stored values. An absent name gives the fallback; a stored value that does not
    // decrypt (changed outside the app, another build's key) reads as the empty text and
    // logs one line. Numbers that do not parse read as 0.
    static std::string GetString(const std::string& name, const std::string& defaultValue = "");
    static int32_t GetInt(const std::string& name, int32_t defaultValue = 0);
    static float GetFloat(const std::string& name, float defaultValue = 0.0f);
    static bool HasKey(const std::string& name);

    static void DeleteKey(const std::string& name);
    // Every key of the settings store, the progress document included.
    static void DeleteAll();
    // Writes pending changes to storage now; false when the write failed (logged).
    static bool Save();

    // Loads GameDifficultyTop from the store (0 when the stored text is not a number).
    static void GetGameDifficulty();
    // Raises the highest level by one while it is at most 1 and is the current level, makes
    // it the current level and stores it: 0, 1, 2, then 2 for good.
    static void SaveGameDifficulty();

    // The levels back to 0 and the name lists emptied (tests).
    static void ResetForTests();

  private:
    // The decrypted text under a settings key; false when there is none.
    static bool Read(const std::string& key, std::string& out);
    static void Write(const std::string& key, const std::string& text);
};

namespace local_data {

// The decimal integer a text spells (spaces around it allowed, an optional sign); 0 when it
// spells none or one outside 32 bits.
int32_t ParseInt(const std::string& text);
// The float a text spells; 0 when it spells none.
float ParseFloat(const std::string& text);
// The shortest text that reads back as exactly the same float.
std::string FloatText(float value);

}  // namespace local_data
