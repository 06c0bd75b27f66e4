// The three built-in kinds of practice question, and the context they build from.
#pragma once

#include "game/practice/QuestionKind.h"

namespace practice {

// Sounds of the instructions that come before each kind's clip.
inline constexpr const char* kToneClip = "practice/tone";      // 听一听，是第几声？
inline constexpr const char* kLetterClip = "practice/letter";  // 听一听，找出这个字母。
inline constexpr const char* kBlendClip = "practice/blend";    // 听一听，拼一拼。

// 听声调: a learned final or whole-read syllable is heard in tone t (clip "{id}-{t}"); the
// options are that letter in tones 1 to 4. Its items are those letters in tones 1 to 4.
class ToneEarKind : public QuestionKind {
  public:
    std::string_view name() const override { return "tone"; }
    std::string_view title() const override { return "听声调"; }
    std::vector<ItemKey> Items(const PracticeContext& ctx) const override;
    std::unique_ptr<Question> Make(ItemKey item, const PracticeContext& ctx) const override;
};

// 找字母: a learned letter is heard (clip "{id}-0"); three or four learned letters are the
// options, a look-alike or sound-alike of the right one among them where one is learned, and
// never two that are read alike. Its items are the learned letters (tone 0).
class LetterEarKind : public QuestionKind {
  public:
    static constexpr size_t kMinOptions = 3;
    static constexpr size_t kMaxOptions = 4;
    std::string_view name() const override { return "letter"; }
    std::string_view title() const override { return "找字母"; }
    std::vector<ItemKey> Items(const PracticeContext& ctx) const override;
    std::unique_ptr<Question> Make(ItemKey item, const PracticeContext& ctx) const override;
};

// 拼一拼: a word spelled with learned letters is heard; the options are three spelled
// syllables (no characters), the right one and two real syllables of other words of the
// catalogue that differ from it by the initial, the final or the tone. After the answer the
// syllable is shown as its initial and final tiles and spelled aloud (initial, final, word).
// Its items are the words' finals in the words' tones.
class BlendKind : public QuestionKind {
  public:
    static constexpr size_t kOptions = 3;
    std::string_view name() const override { return "blend"; }
    std::string_view title() const override { return "拼一拼"; }
    std::vector<ItemKey> Items(const PracticeContext& ctx) const override;
    std::unique_ptr<Question> Make(ItemKey item, const PracticeContext& ctx) const override;
};

// The catalogue's letters and words and the learned letters of the live progress.
PracticeContext MakeContext(const Confusables* confusables);

}  // namespace practice
