// The exam screen's layout (scene "exam"): the four frames, the ad panel, the back button and
// the star counter; and the templates "prefab/examItem{0}" (0, 1, 2, 5), "prefab/examResult{0}"
// (0 the red cross, 1 the green tick) and "prefab/examReport".
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

class ExamScene;

namespace exam {

// Object names that tests and play scripts reach.
inline constexpr const char* kExamBtn = "ExamBtn";
inline constexpr const char* kBackBtn = "BackBtn";
inline constexpr const char* kAdTip = "AdTip";
inline constexpr const char* kLookAdBtn = "LookAdBtn";
inline constexpr const char* kCancelLookBtn = "CancelLookBtn";
inline constexpr const char* kLastReportBtn = "LastReportBtn";
inline constexpr const char* kAllReportBtn = "AllReportBtn";
inline constexpr const char* kPetGameBtn = "PetGameBtn";
inline constexpr const char* kEndBtn = "EndBtn";
inline constexpr const char* kReportBackBtn = "ReportBackBtn";
inline constexpr const char* kReportLeftBtn = "ReportLeftBtn";
inline constexpr const char* kReportRightBtn = "ReportRightBtn";
inline constexpr const char* kStarCounter = "StarCounter";
inline constexpr const char* kAnswerPos = "answerPos";
inline constexpr const char* kLeaveTip = "LeaveExamTip";
inline constexpr const char* kLeaveBtn = "LeaveExamBtn";
inline constexpr const char* kStayBtn = "StayInExamBtn";
inline constexpr const char* kNotReadyCatcher = "NotReadyCatcher";

// Sizes: an option place holds a tile at scale 1; a report row at scale 1.
inline constexpr engine::Vector2 kOptionSize{260, 220};
inline constexpr float kOptionGap = 50;
inline constexpr engine::Vector2 kRowSize{1400, 120};
inline constexpr engine::Vector2 kRowSlot{130, 110};
inline constexpr float kRowSlotGap = 12;
inline constexpr engine::Vector2 kMarkSize{120, 120};

// Builds the screen into the scene being built; returns its controller.
ExamScene* BuildExamScreen();

// The templates.
engine::GameObject* BuildExamItem(int examType, engine::GameObject* parent);
engine::GameObject* BuildExamResult(bool right, engine::GameObject* parent);
engine::GameObject* BuildExamReport(engine::GameObject* parent);

}  // namespace exam

// Play-script verbs of the exam: "answer-exam right|wrong [S]" waits (up to S seconds, 30 by
// default) for the options of the current question and taps a right or a wrong one;
// "expect-last-grade N" checks the grade of the last stored report; "expect-report-rows N"
// checks the rows of the report shown.
void RegisterExamVerbs();
