// Stored progress for benchmarks: exam reports of ten questions made as the exam screens
// store them, with letters and words of their own.
#pragma once

#include <memory>
#include <string>

#include "game/content/Letter.h"
#include "game/save/ExamReportData.h"

namespace bench_support {

inline LetterPtr MakeLetter(int id) {
    auto l = std::make_shared<Letter>();
    l->letterType = static_cast<GameDefine::LetterType>(id % 3);
    l->id = id;
    l->letter = "a" + std::to_string(id % 7);
    l->sprite = {std::to_string(id % 30 + 1), std::to_string((id + 7) % 30 + 1)};
    l->audio = l->letter;
    l->pitch = id % 5;
    l->pitchPos = 1;
    return l;
}

inline WordPtr MakeWord(int id) {
    auto w = std::make_shared<Word>();
    w->id = id;
    w->word = "\xE7\x88\xB1\xE5\xA3\xB0";  // two Chinese characters
    w->letter = {std::to_string(id % 63 + 1), std::to_string((id + 5) % 63 + 1)};
    w->audio = "ai4";
    w->pitch = 4;
    return w;
}

// An exam of ten questions, as the exam screens store them.
inline ExamReportData MakeReport(int n) {
    ExamReportData r;
    r.examTime = "2026/12/" + std::to_string(n % 28 + 1) + " 10:30";
    r.grade = (n % 11) * 10;
    for (int i = 0; i < 10; ++i) {
        ExamData q;
        q.examType = i % 3;
        q.letter = MakeLetter(n + i);
        q.word = MakeWord(n + i);
        q.wordTip = MakeLetter(n + i + 1);
        q.pitch = i % 5;
        q.answerLetter = q.letter;
        q.answerWord = q.word;
        q.answerPitch = q.pitch;
        for (int k = 0; k < 4; ++k) q.paramLetter.push_back(MakeLetter(n + i + k));
        for (int k = 0; k < 3; ++k) q.paramWord.push_back(MakeWord(n + i + k));
        q.result = i % 2;
        r.exam.push_back(std::move(q));
    }
    return r;
}

}  // namespace bench_support
