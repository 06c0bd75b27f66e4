// Parsing and checking of the letter and word content files, and the pinyin writing rules
// the content follows (glyph pictures of a written letter, where its tone mark goes).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/content/Letter.h"

// One content fault: the file it is in (as the loader was told, e.g. "letterJson/31.json", or
// the folder for a fault of the whole set) and what is wrong with it.
struct ContentError {
    std::string file;
    std::string reason;

    // "content: letterJson/31.json: <reason>", the one line the app prints before it stops.
    std::string Message() const;
};

// A content file as read: the name it is reported under and its whole text.
struct ContentFile {
    std::string name;
    std::string text;
};

// A loaded and checked set of content, records in the order of their files.
struct ContentSet {
    std::vector<std::pair<std::string, Letter>> letters;
    std::vector<std::pair<std::string, Word>> words;
};

// One letter file: a JSON object with the keys letterType, id, letter, sprite, audio, pitch,
// pitchPos, offsetIndex, offsetPos, isAnswer and selectAnswer. Other keys are ignored. Every
// value is carried as written, `pitch` included (the catalogue zeroes it when it files the letter).
std::variant<Letter, ContentError> ParseLetter(std::string_view file, std::string_view text);

// One word file: a JSON object with the keys id, word, letter, audio, pitch, isAnswer and
// selectAnswer; at least one spelling entry, each a decimal letter id; `pitch` 1 to 4.
std::variant<Word, ContentError> ParseWord(std::string_view file, std::string_view text);

// The rules over the whole set; the first fault found, or none. Letter ids are unique, each
// inside the run of its type (声母 1-23, 单韵母 31-36, 复韵母 41-49, 前鼻韵母 51-55, 后鼻韵母
// 61-64, 整体认读音节 71-86), consecutive within the type and ending at the run's last id; 71 to 80
// all exist; every picture number is a glyph 1 to 26, none twice in one letter; `pitchPos` indexes
// `sprite`. Word ids are unique and every spelling entry names a letter of the set.
std::optional<ContentError> ValidateContent(
    const std::vector<std::pair<std::string, Letter>>& letters,
    const std::vector<std::pair<std::string, Word>>& words);

// Parses every file, then validates the set; stops at the first fault.
std::variant<ContentSet, ContentError> LoadContent(const std::vector<ContentFile>& letterFiles,
                                                   const std::vector<ContentFile>& wordFiles);

// The inclusive id run of a letter type; {0, -1} for a value outside the six types.
std::pair<int, int> LetterTypeIdRun(GameDefine::LetterType type);

// Strict decimal text of a non-negative id or picture number ("7", "31"; not "", "+7", "07",
// "7a" or more than nine digits).
std::optional<int> ParseDecimalId(std::string_view text);

// The glyph picture numbers that write a letter, one per character of its text: 1 a, 2 o, 3 e,
// 4 i, 5 u, 6 ü, 7 b ... 26 w ("zh" is 22 17, "üe" is 6 3). None when a character has no glyph.
std::optional<std::vector<int>> GlyphPicturesOf(std::string_view written);

// Index of the tone-carrying glyph of a written final or syllable: the a if there is one, else
// the o or e, else the last of i, u and ü (so ui carries it on i and iu on u). 0 when the text
// has no vowel (an initial carries no tone). Characters are counted as glyphs, so ü is one.
int ExpectedPitchPos(std::string_view written);
