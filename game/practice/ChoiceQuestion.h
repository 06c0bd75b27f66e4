// A question answered by touching one of two to four options (the built-in kinds): it fills
// the round's option slots once its prompt has been heard, takes the first touch, marks the
// chosen and the right option and reports the answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/practice/QuestionKind.h"

namespace practice {

class ChoiceQuestion : public Question {
  public:
    struct Option {
        bool right = false;
        // What it shows: a letter in its tone, or a syllable spelled from a word's letters.
        LetterPtr letter;
        WordPtr syllable;
        // Builds what the option shows inside its slot (a letter tile, a spelled syllable).
        std::function<void(engine::GameObject* slot)> build;
    };

    // The prompt is the instruction, then the clip heard; after a wrong answer the clip is
    // heard again.
    std::vector<std::string> instruction;
    std::vector<std::string> clip;
    std::vector<Option> options;  // in shown order

    std::vector<std::string> Prompt() const override;
    void Show(QuestionHost& host) override;
    void PromptHeard() override;
    bool Answerable() const override { return _host && _heard && _chosen < 0; }
    engine::GameObject* ScriptTarget(bool right) const override;
    void OptionTouched(int index) override;

    int chosen() const { return _chosen; }

  protected:
    // After the answer is marked: what else the question shows (the blend's split syllable),
    // and the clips heard after the cheer or the "again".
    virtual void Reveal(QuestionHost& /*host*/, bool /*right*/) {}
    virtual std::vector<std::string> Follow(bool /*right*/) const { return {}; }

  private:
    QuestionHost* _host = nullptr;
    bool _heard = false;
    int _chosen = -1;
};

// Widths of the option slots: for letters, and for long spelled syllables.
inline constexpr float kSlotWidth = 280;
inline constexpr float kWideSlotWidth = 400;

// Colours of the option slots: waiting, right (chosen or shown) and chosen wrong.
inline constexpr engine::Color kOptionColor = engine::Color(1.0f, 1.0f, 1.0f, 1);
inline constexpr engine::Color kRightColor = engine::Color(0.62f, 0.86f, 0.60f, 1);
inline constexpr engine::Color kWrongColor = engine::Color(0.96f, 0.74f, 0.66f, 1);

}  // namespace practice
