// The record of one exam question, as kept in the saved exam reports.
#pragma once

#include <cstdint>
#include <vector>

#include "game/content/Letter.h"

// Fields in saved order. Letters and words may be null.
struct ExamData {
    int32_t examType = 0;  // a GameDefine::ExamType value
    LetterPtr letter;
    WordPtr word;
    LetterPtr wordTip;
    int32_t pitch = 0;
    LetterPtr answerLetter;
    WordPtr answerWord;
    int32_t answerPitch = 0;
    std::vector<LetterPtr> paramLetter;
    std::vector<WordPtr> paramWord;
    int32_t result = 0;
};
