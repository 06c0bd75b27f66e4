// The report widget: time, grade (number and stars) and the question rows of one report.
#include "game/exam/ExamReportItem.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/content/GameDefine.h"
#include "game/exam/ExamItem.h"
#include "game/widgets/LetterPicture.h"

using engine::GameObject;
using GameDefine::ExamType;

namespace {

// Lit and unlit stars of the grade row.
const engine::Color kLit = engine::Color::White();
const engine::Color kUnlit = engine::Color(0.45f, 0.47f, 0.52f, 0.45f);

// A stored text made safe for one log line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would be negative,
        // count as below 0x20 and be replaced.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

// Returns the first fault found, worded to follow "what", or an empty string when there is none.
// The null test has to come first because the later tests read the letter.
std::string LetterFault(const Letter* l, const std::string& what) {
    if (!l) return what + " is missing";
    if (l->sprite.empty()) return what + " has no pictures";
    for (const std::string& s : l->sprite) {
        int n = 0;
        if (!letter_picture::ParseNumber(s, n) || n < 1 || n > letter_picture::kToneBase) {
            return what + " names no letter picture";
        }
    }
    const int count = static_cast<int>(l->sprite.size());
    if (l->pitch < 0 || l->pitch > 4) return what + " has no tone " + std::to_string(l->pitch);
    // pitchPos is an index into the pictures, so with 3 pictures it may be 0 to 2. The offsetIndex
    // tested next may also equal the count, so there 0 to 3 pass.
    if (l->pitchPos < 0 || l->pitchPos >= count) return what + " puts its tone mark nowhere";
    if (l->offsetIndex < 0 || l->offsetIndex > count || l->offsetPos < -1 || l->offsetPos > 1) {
        return what + " has a shift it cannot draw";
    }
    return {};
}

}  // namespace

// Tests the type, then the number of options, then each letter, and stops at the first fault. A
// null question letter, answer or option is a fault too, so a question stored without an answer
// gets no row.
std::string ExamReportItem::RowFault(const ExamData& q) {
    switch (static_cast<ExamType>(q.examType)) {
        case ExamType::letter:
        case ExamType::pitch:
        case ExamType::letterType:
        case ExamType::writePos:
            break;
        default:
            return "exam type " + std::to_string(q.examType) + " has no row";
    }
    if (q.paramLetter.size() > static_cast<size_t>(ExamItem::kOptionSlots)) {
        return std::to_string(q.paramLetter.size()) + " options for " +
               std::to_string(ExamItem::kOptionSlots) + " places";
    }
    if (auto f = LetterFault(q.letter.get(), "the question letter"); !f.empty()) return f;
    if (auto f = LetterFault(q.answerLetter.get(), "the chosen answer"); !f.empty()) return f;
    for (size_t i = 0; i < q.paramLetter.size(); ++i) {
        if (auto f = LetterFault(q.paramLetter[i].get(), "option " + std::to_string(i + 1));
            !f.empty()) {
            return f;
        }
    }
    return {};
}

int ExamReportItem::StarsFor(int grade) {
    // Integer division drops the rest: 79 lights 3 stars and 80 lights 4. The clamp holds grades
    // below 0 or from 120 up within the row.
    return std::clamp(grade / 20, 0, kStars);
}

void ExamReportItem::ShowStars(GameObject* stars, int grade) {
    if (!stars) return;
    const int lit = StarsFor(grade);
    for (int i = 0; i < stars->childCount(); ++i) {
        if (auto* img = stars->child(i)->GetComponent<engine::Image>()) {
            img->color = i < lit ? kLit : kUnlit;
        }
    }
}

void ExamReportItem::SetReportData(const ExamReportData& data) {
    if (examTimeTxt) examTimeTxt->text = data.examTime;
    if (gradeTxt) gradeTxt->text = std::to_string(data.grade);
    ShowStars(gradeStars.get(), data.grade);
    _rows = 0;
    GameObject* parent = grid.get();
    if (!parent) return;
    for (size_t i = 0; i < data.exam.size(); ++i) {
        const ExamData& q = data.exam[i];
        // The test runs before the row is created, because the exam type becomes part of the
        // template name and the row is filled from these letters.
        if (std::string fault = RowFault(q); !fault.empty()) {
            engine::Log::Info("exam report of " + OneLine(data.examTime) + ": question " +
                              std::to_string(i + 1) + " not shown: " + fault);
            continue;
        }
        GameObject* row =
            engine::Resources::Instantiate("prefab/examItem" + std::to_string(q.examType), parent);
        auto* item = row ? row->GetComponent<ExamItem>() : nullptr;
        if (!item) continue;
        row->transform()->SetLocalPosition({0, 0, 0});
        row->transform()->SetLocalScale({1, 1, 1});
        // The row gets its place in the report, not the count of rows shown: if the second
        // question is left out, the third still gets index 2.
        item->SetExamdata(static_cast<int>(i), q);
        ++_rows;
    }
}

ExamReportItem* ExamReportItem::Make(GameObject* parent, const ExamReportData& report) {
    GameObject* go = engine::Resources::Instantiate(kTemplate, parent);
    auto* item = go ? go->GetComponent<ExamReportItem>() : nullptr;
    // Callers must expect null when the template cannot be created or does not carry this
    // component.
    if (!item) return nullptr;
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalScale({1, 1, 1});
    item->SetReportData(report);
    return item;
}
