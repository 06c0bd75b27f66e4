// The practice kind 写一写 ("write"): the child traces a learned letter on the four-line grid,
// three passes with the guide fading (the tracing round of the letter widgets), in the round's
// stage. A star for each finished pass within the day's cap; the letter's review entry files
// the round and its misses.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "game/practice/QuestionKind.h"
#include "game/widgets/TraceRound.h"

namespace practice {

class WriteQuestion : public Question {
  public:
    explicit WriteQuestion(LetterPtr letter);
    ~WriteQuestion() override;

    // "写一写", then the letter's name.
    std::vector<std::string> Prompt() const override;
    void Show(QuestionHost& host) override;
    bool Answerable() const override;
    // Tracing is done with the trace-stroke verb; there is nothing to touch.
    engine::GameObject* ScriptTarget(bool /*right*/) const override { return nullptr; }

    TraceRound* round() const { return _round.get(); }

  private:
    LetterPtr _letter;
    QuestionHost* _host = nullptr;
    engine::Ref<TraceRound> _round;
};

class WriteKind : public QuestionKind {
  public:
    std::string_view name() const override { return "write"; }
    std::string_view title() const override { return "写一写"; }
    // Three passes of every stroke: too long for the exam's short reward round.
    bool lengthy() const override { return true; }
    // Every learned letter whose pictures all have strokes to trace.
    std::vector<ItemKey> Items(const PracticeContext& ctx) const override;
    std::unique_ptr<Question> Make(ItemKey item, const PracticeContext& ctx) const override;
};

// Registers the built-in kinds, then write after them (once).
void RegisterWriteKind();

}  // namespace practice
