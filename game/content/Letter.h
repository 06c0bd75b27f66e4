// The two content records: one pinyin letter and one example word.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/content/GameDefine.h"

// One pinyin letter: an initial, a final or a whole-read syllable. Fields in saved order.
struct Letter {
    GameDefine::LetterType letterType = GameDefine::LetterType::声母;
    int32_t id = 0;
    std::string letter;
    std::vector<std::string> sprite;  // picture numbers as decimal text
    std::string audio;
    int32_t pitch = 0;
    int32_t pitchPos = 0;
    int32_t offsetIndex = 0;
    int32_t offsetPos = 0;
    int32_t isAnswer = 0;
    int32_t selectAnswer = 0;
};

// One example word spelled with letters. Fields in saved order.
struct Word {
    int32_t id = 0;
    std::string word;
    std::vector<std::string> letter;  // letter ids as decimal text, in spelling order
    std::string audio;
    int32_t pitch = 0;
    int32_t isAnswer = 0;
    int32_t selectAnswer = 0;
};

// Records are shared by reference between the catalogue and the screens that read them.
using LetterPtr = std::shared_ptr<Letter>;
using WordPtr = std::shared_ptr<Word>;
