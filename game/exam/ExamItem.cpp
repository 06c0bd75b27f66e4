// The question item: header of the current question and row of a stored report.
#include "game/exam/ExamItem.h"

#include <string>

#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/widgets/Alphabet.h"

using engine::Color;
using engine::GameObject;
using GameDefine::ExamType;

namespace {

const Color kChosenBlue{0, 0, 1, 1};

// Null when the catalogue service is gone or the parent or letter is null, so each caller tests
// the result before touching the tile.
Alphabet* Tile(GameObject* parent, const LetterPtr& letter) {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    if (!catalogue || !parent || !letter) return nullptr;
    return catalogue->GetAlphabet(parent, letter, false, ExamItem::kTileScale, nullptr);
}

}  // namespace

std::string ExamItem::PitchTip(int pitch) {
    return "的第" + std::to_string(pitch) + "声";
}

void ExamItem::ShowQuestion(const ExamData& data, const LetterPtr& letter, bool white) {
    switch (static_cast<ExamType>(data.examType)) {
        case ExamType::letter:
        case ExamType::pitch:
            if (Alphabet* tile = Tile(tipLetterPos1.get(), letter)) {
                if (white) {
                    tile->SetColor(Color::White());
                    if (auto* panel = tile->GetComponent<engine::Image>())
                        panel->color = Color::Clear();
                }
            }
            // Letter and tone questions share this branch, but only a tone question writes the
            // tip: pitch 3 gives "的第3声". A letter question leaves TipTxt as it was.
            if (data.examType == static_cast<int>(ExamType::pitch) && TipTxt) {
                TipTxt->text = PitchTip(data.pitch);
            }
            break;
        case ExamType::letterType:
            if (TipTxt && data.letter)
                TipTxt->text = std::string(GameDefine::ToName(data.letter->letterType));
            break;
        // Other types, writePos among them, place no tile and leave the tip alone.
        default:
            break;
    }
}

void ExamItem::SetDetailItem(int index, const LetterPtr& letter1, const WordPtr& /*word*/,
                             const ExamData& data) {
    if (answerGride) answerGride->SetActive(false);
    if (IndexTxt) IndexTxt->text = std::to_string(index) + ".";
    ShowQuestion(data, letter1, true);
    for (engine::Text* t : gameObject()->GetComponentsInChildren<engine::Text>(true)) {
        t->color = Color::White();
    }
}

void ExamItem::SetExamdata(int index, const ExamData& data) {
    if (answerGride) answerGride->SetActive(true);
    if (rowBg) rowBg->gameObject()->SetActive(true);
    // Rows count from 0 here, so row 0 reads "1.", while SetDetailItem is given a number that
    // already starts at 1.
    if (IndexTxt) IndexTxt->text = std::to_string(index + 1) + ".";
    ShowQuestion(data, data.letter, false);
    SetSubmisAnswer(data.answerLetter);
    GameObject* grid = answerGride.get();
    if (!grid) return;
    for (size_t i = 0; i < data.paramLetter.size(); ++i) {
        // Options beyond the grid's children are dropped, since each option needs a slot to sit
        // in.
        if (static_cast<int>(i) >= grid->childCount()) break;
        Alphabet* tile = Tile(grid->child(static_cast<int>(i)), data.paramLetter[i]);
        // A tile that is not null proves that paramLetter[i] is not null either, because Tile
        // refuses a null letter; the order of this test matters.
        if (tile && data.paramLetter[i]->selectAnswer == 1) tile->SetColor(kChosenBlue);
    }
}

void ExamItem::SetSubmisAnswer(const LetterPtr& letter) {
    if (!letter) return;
    // The former tile goes first, so that a second answer does not lie on top of it. A null letter
    // has already returned, leaving the old tile and mark in place.
    if (GameObject* old = _submisLetterObj.get()) GameObject::Destroy(old);
    Alphabet* tile = Tile(submisLetterPos.get(), letter);
    _submisLetterObj = tile ? tile->gameObject() : nullptr;
    if (engine::Image* flag = resultFlag.get()) {
        flag->gameObject()->SetActive(true);
        // Only isAnswer 1 picks the right mark; other values count as wrong. With too few sprites
        // the flag is still shown, but its sprite is left unchanged.
        size_t k = letter->isAnswer == 1 ? 1 : 0;
        if (k < flagSpe.size()) flag->sprite = flagSpe[k];
    }
}

void ExamItem::SetSubmisLetterColor(Color c) {
    GameObject* go = _submisLetterObj.get();
    if (!go) return;
    if (auto* tile = go->GetComponent<Alphabet>()) tile->SetColor(c);
}
