// The shared enumerations of the app and their exact value-to-name conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GameDefine {

enum class LetterType : int32_t {
    声母 = 0,
    单韵母 = 1,
    复韵母 = 2,
    前鼻韵母 = 3,
    后鼻韵母 = 4,
    整体认读音节 = 5,
};

enum class SceneType : int32_t {
    hall = 0,
    Alphabet = 1,
    learn = 2,
    dragGame = 3,
    game2 = 4,
    exam = 5,
    zoo = 6,
    petGame = 7,
    testwrod = 8,
    loading = 9,
    practice = 10,  // the practice screen: hear and choose, come back to what was missed
};

enum class PetType : int32_t {
    puppy = 0,
    chicken = 1,
    duck = 2,
    cat = 3,
    dog = 4,
    pony = 5,
    pig = 6,
    goat = 7,
    sheep = 8,
    cow = 9,
};

enum class ShowType : int32_t {
    letterSelfAll = 0,
    letterSelfPith = 1,
    声母 = 2,
    单韵母 = 3,
    复韵母 = 4,
    前鼻韵母 = 5,
    后鼻韵母 = 6,
    整体认读音节 = 7,
    字 = 8,
};

enum class ExamType : int32_t {
    letter = 0,
    pitch = 1,
    letterType = 2,
    word = 3,
    wordBreak = 4,
    writePos = 5,
};

inline constexpr int kLetterTypeCount = 6;
inline constexpr int kSceneTypeCount = 11;
inline constexpr int kPetTypeCount = 10;

// Member names, letter for letter. An out-of-range value gives the empty text.
std::string_view ToName(LetterType t);
std::string_view ToName(SceneType t);
std::string_view ToName(PetType t);
std::string_view ToName(ShowType t);
std::string_view ToName(ExamType t);

// Name to value; no value for a text that is not one of the member names.
std::optional<LetterType> LetterTypeFromName(std::string_view name);
std::optional<SceneType> SceneTypeFromName(std::string_view name);
std::optional<PetType> PetTypeFromName(std::string_view name);

}  // namespace GameDefine

namespace GameDifine {

enum class ItemType : int32_t {
    服饰 = 0,
    发型 = 1,
    宠物 = 2,
    车 = 3,
    商店 = 4,
};

enum class LocalDataType : int32_t {
    PlayerID = 0,
    Gen = 1,
    EarnMoney = 2,
    EarnGem = 3,
};

}  // namespace GameDifine
