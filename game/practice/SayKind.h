// 读一读 (question kind "say"): a learned letter is shown and read; the child says it back and a
// matching tone shape pays a star. Offered only while the app listens (the parents' switch on
// and a microphone open), so a round without a microphone never meets it.
#pragma once

#include "game/practice/QuestionKind.h"

namespace practice {

// The instruction before the letter is read.
inline constexpr const char* kSayClip = "listen/say";  // 你来读一读。

class SayKind : public QuestionKind {
  public:
    std::string_view name() const override { return "say"; }
    std::string_view title() const override { return "读一读"; }
    // Initials (tone 0, voice is enough) and finals and whole-read syllables in tones 1 to 4.
    std::vector<ItemKey> Items(const PracticeContext& ctx) const override;
    std::unique_ptr<Question> Make(ItemKey item, const PracticeContext& ctx) const override;
};

}  // namespace practice
