// Value-to-name tables of the shared enumerations.
#include "game/content/GameDefine.h"

#include <array>

namespace GameDefine {
namespace {

// Converts enum values to their names and back by position: the index of a name in its table is
// the number of its enumerator, so a table and its enum must change together. ToName overloads
// pass their table to NameOf, which indexes it. The FromName functions pass theirs to ValueOf,
// which searches it from the front.
constexpr std::array<std::string_view, 6> kLetterTypeNames = {
    "声母", "单韵母", "复韵母", "前鼻韵母", "后鼻韵母", "整体认读音节"};
// The scene router loads scenes by these texts, so each spelling, "testwrod" included, has to
// equal the registered scene name.
constexpr std::array<std::string_view, 11> kSceneNames = {
    "hall", "Alphabet", "learn",    "dragGame", "game2",   "exam",
    "zoo",  "petGame",  "testwrod", "loading",  "practice"};
constexpr std::array<std::string_view, 10> kPetNames = {"puppy", "chicken", "duck", "cat",   "dog",
                                                        "pony",  "pig",     "goat", "sheep", "cow"};
constexpr std::array<std::string_view, 9> kShowNames = {
    "letterSelfAll", "letterSelfPith", "声母",         "单韵母", "复韵母",
    "前鼻韵母",      "后鼻韵母",       "整体认读音节", "字"};
constexpr std::array<std::string_view, 6> kExamNames = {"letter", "pitch",     "letterType",
                                                        "word",   "wordBreak", "writePos"};

template <typename E, size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    // The signed copy lets a negative value be refused before the cast to size_t would turn it
    // into a huge index. LetterType 6 fails the second test, 6 >= 6, and gives the empty text.
    auto i = static_cast<int32_t>(value);
    if (i < 0 || static_cast<size_t>(i) >= N) return {};
    return names[static_cast<size_t>(i)];
}

// E can't be deduced from the arguments, so callers name it. The match is exact: "Alphabet" gives
// index 1, "alphabet" gives nothing.
template <typename E, size_t N>
std::optional<E> ValueOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view ToName(LetterType t) {
    return NameOf(kLetterTypeNames, t);
}
std::string_view ToName(SceneType t) {
    return NameOf(kSceneNames, t);
}
std::string_view ToName(PetType t) {
    return NameOf(kPetNames, t);
}
std::string_view ToName(ShowType t) {
    return NameOf(kShowNames, t);
}
std::string_view ToName(ExamType t) {
    return NameOf(kExamNames, t);
}

std::optional<LetterType> LetterTypeFromName(std::string_view name) {
    return ValueOf<LetterType>(kLetterTypeNames, name);
}
std::optional<SceneType> SceneTypeFromName(std::string_view name) {
    return ValueOf<SceneType>(kSceneNames, name);
}
std::optional<PetType> PetTypeFromName(std::string_view name) {
    return ValueOf<PetType>(kPetNames, name);
}

}  // namespace GameDefine
