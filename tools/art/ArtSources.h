// The committed tables behind the art: which emoji each fruit, treat and pet starts from,
// where a fruit's eyes sit and where a pet's accessories go. Parsing stops at the first
// fault with a tools::SourceError naming the file and line.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace art {

inline constexpr int kFruitCount = 18;
inline constexpr int kTreatCount = 6;
inline constexpr int kItemFrame = 220;  // fruit, eye and treat pictures are this square
inline constexpr int kPetFrame = 360;   // pet looks are this square
inline constexpr int kPetLevels = 5;

// The pet kinds in their enumeration order.
inline constexpr std::array<const char*, 10> kPetKinds = {
    "puppy", "chicken", "duck", "cat", "dog", "pony", "pig", "goat", "sheep", "cow"};

struct FruitEntry {
    int number = 0;         // 1 to kFruitCount
    char32_t emoji = 0;
    float eyeX = 0;         // centre of the pair of eyes in the frame
    float eyeY = 0;
    float eyeHeight = 0;    // height of one eye
};

struct TreatEntry {
    int number = 0;  // 1 to kTreatCount
    char32_t emoji = 0;
};

struct PetEntry {
    std::string kind;
    char32_t emoji = 0;
    float size = 0;          // the animal's longer side in the frame
    float centreX = 0;       // centre of the animal in the frame
    float centreY = 0;
    float headX = 0;         // where the middle of a hat's brim sits
    float headY = 0;
    float headWidth = 0;     // width of a hat's brim
    float headTilt = 0;      // degrees, clockwise
    float neckX = 0;         // centre of the bow and top of the cape
    float neckY = 0;
    float neckWidth = 0;
    float capeAngle = 0;     // degrees the cape's hem swings to the right (negative: left)
    bool capeOver = false;   // the cape drapes over the body (side views) or hangs behind
};

// The picture of an example word, drawn as "ui/word/{id}".
struct WordPictureEntry {
    int id = 0;
    std::string word;  // the characters, as the word's content file writes them
    char32_t emoji = 0;
};

// Tells whether the emoji font can draw a code point.
using GlyphCheck = std::function<bool(char32_t)>;

// Each returns the entries sorted by number (pets in kind order), all present exactly once.
std::vector<FruitEntry> LoadFruits(const std::filesystem::path& file, const GlyphCheck& has);
std::vector<TreatEntry> LoadTreats(const std::filesystem::path& file, const GlyphCheck& has);
std::vector<PetEntry> LoadPets(const std::filesystem::path& file, const GlyphCheck& has);
// The word pictures, sorted by id; each id once, and each a word of wordDir (its JSON files)
// with the same characters.
std::vector<WordPictureEntry> LoadWordPictures(const std::filesystem::path& file,
                                               const std::filesystem::path& wordDir,
                                               const GlyphCheck& has);

}  // namespace art
