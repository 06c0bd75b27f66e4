// The record of one finished exam, as kept in the saved report list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/save/ExamData.h"

// Fields in saved order.
struct ExamReportData {
    std::string examTime;  // local time the exam ended, "yyyy/MM/dd HH:mm"
    int32_t grade = 0;     // right answers x 10
    std::vector<ExamData> exam;
};
