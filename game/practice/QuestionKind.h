// The kinds of practice question and what the practice round offers them: a kind says which
// items it can ask from the letters learned and builds one question; the question shows
// itself through the round (its host) and reports how it went. New kinds register here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "game/content/Letter.h"
#include "game/save/PracticeBook.h"

namespace practice {

class Confusables;

// What the kinds build from: the catalogue's letters and words and which letters are learned.
struct PracticeContext {
    std::map<int, LetterPtr> letters;  // every letter by id (catalogue records: read only)
    std::vector<LetterPtr> learned;    // learned letters, in id order
    std::vector<WordPtr> words;        // every word
    const Confusables* confusables = nullptr;

    bool IsLearned(int id) const;
    // The catalogue letter of an id, or null.
    const Letter* LetterOf(int id) const;
};

// The round's side, handed to a question while it is shown.
class QuestionHost {
  public:
    virtual ~QuestionHost() = default;
    // The free area below the ear button, for kinds that bring their own objects (tracing).
    virtual engine::GameObject* Stage() = 0;
    // Option slot i (PracticeOption0 to PracticeOption3): an empty button, hidden until a
    // question shows it. The round clears the slots between questions.
    virtual engine::GameObject* OptionSlot(int i) = 0;
    static constexpr int kOptionSlots = 4;
    // Places the first count slots side by side, centred, each width wide.
    virtual void ArrangeOptions(int count, float width) = 0;
    // Plays clips one after another, then calls then (when the round is still there).
    virtual void Speak(const std::vector<std::string>& clips, std::function<void()> then = {}) = 0;
    // The question's answer, once per question: the round files it in the review record,
    // pays a star for a right answer (within the day's cap), plays the cheer (right) or the
    // gentle "再听一次" (wrong), then follow (what the question wants heard after that: the
    // clip again, a spelled syllable), and moves on to the next question.
    virtual void Answered(const Outcome& outcome, std::vector<std::string> follow = {}) = 0;
    // For kinds that pay on their own terms (a star per traced pass): pays one star now, within
    // the day's cap, and flies it to the counter; false when the day's stars are all paid. A
    // question that paid this way gets no further star from Answered.
    virtual bool PayStar() = 0;
    virtual bool starsLeftToday() const = 0;
};

// One question of a round.
class Question {
  public:
    virtual ~Question() = default;
    // The item it practises; the round files the answer under it.
    ItemKey item;
    // The clips that ask it: played when it appears and when ListenBtn is touched.
    virtual std::vector<std::string> Prompt() const = 0;
    // Builds its objects (in option slots or on the stage) and starts taking answers.
    virtual void Show(QuestionHost& host) = 0;
    // Whether it takes an answer now (the prompt has been heard, nothing chosen yet).
    virtual bool Answerable() const = 0;
    // For play scripts: the object a child touches to answer right (or wrong) now, or null.
    virtual engine::GameObject* ScriptTarget(bool right) const = 0;
    // The prompt has been played once: the question takes answers from now on.
    virtual void PromptHeard() {}
    // Option slot index was touched.
    virtual void OptionTouched(int /*index*/) {}
};

// A kind of question: 听声调, 找字母, 拼一拼, and kinds others add.
class QuestionKind {
  public:
    virtual ~QuestionKind() = default;
    // The name play scripts and the record use: "tone", "letter", "blend", ...
    virtual std::string_view name() const = 0;
    // Its title on the screen (听声调, ...), for the grown-up beside the child.
    virtual std::string_view title() const { return {}; }
    // Whether one of its questions takes minutes rather than seconds (tracing a letter three
    // times). The short round over another screen (the exam's reward) leaves such kinds out.
    virtual bool lengthy() const { return false; }
    // The items it can ask from the learned letters; empty when too few letters are learned
    // to make its options (the round then skips it).
    virtual std::vector<ItemKey> Items(const PracticeContext& ctx) const = 0;
    // A question about item (one of Items), or null when it cannot be made after all.
    virtual std::unique_ptr<Question> Make(ItemKey item, const PracticeContext& ctx) const = 0;
};

// The registered kinds, in registration order (the three built-in ones first).
const std::vector<std::unique_ptr<QuestionKind>>& Kinds();
// Adds a kind; one of the same name takes the old one's place.
void RegisterKind(std::unique_ptr<QuestionKind> kind);
// Takes a kind out by name (a test world that added one); nothing when there is none.
void UnregisterKind(std::string_view name);
// The index of a kind by name, or -1.
int KindIndex(std::string_view name);

// Registers tone, letter and blend, and say (listening; it has items only while the app
// listens), once.
void RegisterBuiltInKinds();

}  // namespace practice
