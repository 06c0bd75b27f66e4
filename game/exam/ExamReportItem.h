// The report widget: the time and grade of one finished exam, the grade as stars, and one
// question row per question.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/save/ExamReportData.h"

class ExamReportItem : public engine::Component {
  public:
    static constexpr const char* kTemplate = "prefab/examReport";
    static constexpr int kStars = 5;

    // Set by the template.
    engine::Ref<engine::Text> examTimeTxt;
    engine::Ref<engine::Text> gradeTxt;
    engine::Ref<engine::GameObject> grid;
    // kStars star images: one lit per 20 points of the grade.
    engine::Ref<engine::GameObject> gradeStars;

    // Fills the widget. A question row that cannot be drawn (an exam type that has no row,
    // a letter that is missing or incomplete) is left out with one log line; the report
    // itself is not changed.
    void SetReportData(const ExamReportData& data);

    // The number of rows shown.
    int rowCount() const { return _rows; }

    // Why a stored question cannot be shown as a row; empty when it can.
    static std::string RowFault(const ExamData& q);
    // Stars lit for a grade (0 to kStars).
    static int StarsFor(int grade);
    // Lights the first StarsFor(grade) children of the star row.
    static void ShowStars(engine::GameObject* stars, int grade);

    // A report instance under parent showing report.
    static ExamReportItem* Make(engine::GameObject* parent, const ExamReportData& report);

  private:
    int _rows = 0;
};
