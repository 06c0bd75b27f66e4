// The question item: the header of the question being asked, or one row of a stored report
// (the question, the chosen answer with its mark and the five options).
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/Letter.h"
#include "game/save/ExamData.h"

class ExamItem : public engine::Component {
  public:
    // Tile scale of the letters in an item.
    static constexpr float kTileScale = 0.5f;
    static constexpr int kOptionSlots = 5;

    // Set by the template.
    engine::Ref<engine::Text> IndexTxt;
    engine::Ref<engine::Text> TipTxt;
    engine::Ref<engine::GameObject> tipLetterPos1;
    engine::Ref<engine::GameObject> submisLetterPos;
    engine::Ref<engine::GameObject> answerGride;
    engine::Ref<engine::Image> resultFlag;
    // The row's own ground, shown only as a report row (optional).
    engine::Ref<engine::Image> rowBg;
    // 0: the wrong mark, 1: the right mark.
    std::vector<engine::SpritePtr> flagSpe;

    // The header of question `index` (from 1) for the record being asked.
    void SetDetailItem(int index, const LetterPtr& letter1, const WordPtr& word,
                       const ExamData& data);
    // Row `index` (from 0) of a stored report.
    void SetExamdata(int index, const ExamData& data);
    // The chosen answer's tile and its right or wrong mark.
    void SetSubmisAnswer(const LetterPtr& letter);
    void SetSubmisLetterColor(engine::Color c);

    engine::GameObject* submisLetterObj() const { return _submisLetterObj.get(); }

    // The wording of a tone question: "的第<pitch>声".
    static std::string PitchTip(int pitch);

  private:
    void ShowQuestion(const ExamData& data, const LetterPtr& letter, bool white);

    engine::Ref<engine::GameObject> _submisLetterObj;
};
