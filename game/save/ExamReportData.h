// The record of one finished exam, as kept in the saved report list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/save/ExamData.h"

// Fields in saved order.
struct ExamReportData {
    std::string examTime;  // local time the exam ended, "yyyy/MM/dd HH:mm"
    int32_t grade = 0;     // right answers x 10
    std::vector<ExamData> exam;

    // The report's text in the saved document, kept by the document writer the first time it
    // writes the report: a stored report is not changed afterwards, so every later save reuses
    // it. Copies share it. Not part of the document.
    struct SavedText;
    mutable std::shared_ptr<const SavedText> savedText{};
};

struct ExamReportData::SavedText {
    // What the text was written from, checked before it is reused: a report changed in place
    // after all (time, grade or number of questions) is written afresh.
    std::string examTime;
    int32_t grade = 0;
    size_t questions = 0;
    std::string json;
};
