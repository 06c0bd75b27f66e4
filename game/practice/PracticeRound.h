// The practice round's controller: five questions of the registered kinds, chosen from the
// review record (due first, then never practised, then the rest), each spoken, answered once,
// filed and rewarded. It runs as the practice screen or as an overlay over another screen (the
// exam's reward round on the desktop and in the browser).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/practice/Confusables.h"
#include "game/practice/QuestionKind.h"
#include "game/save/PracticeBook.h"

namespace practice {

class PracticeRound : public engine::Component, public QuestionHost {
  public:
    static constexpr int kQuestions = 5;
    // Pause after a question's last sound before the next question.
    static constexpr float kNextDelay = 0.8f;
    static constexpr float kStarFlight = 0.8f;

    // Set by the layout.
    engine::Ref<engine::GameObject> ListenBtn;
    engine::Ref<engine::GameObject> BackBtn;
    engine::Ref<engine::GameObject> AgainBtn;  // another round, shown at the end (screen only)
    engine::Ref<engine::GameObject> stage;
    engine::Ref<engine::GameObject> options[kOptionSlots];
    engine::Vector2 optionsCentre{0, 0};  // where the row of options is centred (root space)
    float optionsRight = 920;             // ... unless that takes it past this right edge
    float optionGap = 32;
    engine::Ref<engine::GameObject> starPos;  // where a star flies to
    engine::Ref<engine::Text> titleTxt;       // the kind's name, for the grown-up beside
    engine::Ref<engine::GameObject> dots;     // one child per question of the round

    // Called once when the fifth question has been answered (the reward round answers the
    // bridge here); and on Back instead of going to the hall (the overlay closes itself).
    std::function<void()> onFinished;
    std::function<void()> onBack;
    // A short round (the overlay of the exam's reward): kinds whose questions are lengthy
    // (tracing) are not asked.
    bool shortRound = false;

    // The kind the next question must be of, for play scripts and demos (taken once).
    static std::string nextKind;

    void Start() override;
    void OnDestroy() override;

    // QuestionHost.
    engine::GameObject* Stage() override { return stage.get(); }
    engine::GameObject* OptionSlot(int i) override;
    void ArrangeOptions(int count, float width) override;
    void Speak(const std::vector<std::string>& clips, std::function<void()> then = {}) override;
    void Answered(const Outcome& outcome, std::vector<std::string> follow = {}) override;
    bool PayStar() override;
    bool starsLeftToday() const override;

    // Button handlers.
    void Listen();
    void Back();
    void Again();
    void TouchOption(int i);

    // State for play scripts and tests.
    const Question* question() const { return _question.get(); }
    // The name of the current question's kind ("" between questions).
    std::string kindName() const;
    int asked() const { return _asked; }
    bool finished() const { return _finished; }
    const PracticeBook& book() const { return _book; }
    const PracticeContext& context() const { return _ctx; }
    // Whether any kind can ask anything (a letter has been learned).
    bool HasQuestions() const { return !_candidates.empty(); }

  private:
    void BeginRound();
    void NextQuestion();
    void ClearQuestion();
    void Finish();
    void FlyStar();
    void SpeakFrom(std::shared_ptr<const std::vector<std::string>> clips, size_t i, int id,
                   std::function<void()> then);
    engine::Routine After(float seconds, int question);

    PracticeBook _book;
    Confusables _confusables;
    PracticeContext _ctx;
    std::vector<Candidate> _candidates;
    std::set<ItemKey> _used;
    std::unique_ptr<Question> _question;
    int _kind = -1;
    int _lastKind = -1;
    int _asked = 0;       // questions shown in this round
    int _questionId = 0;  // counts every question shown; late callbacks of an old one are ignored
    bool _answered = false;
    bool _paid = false;  // the current question has paid a star
    bool _finished = false;
    int _speech = 0;  // counts every Speak; a list that was cut off goes no further
    engine::AudioSource* _player = nullptr;
};

}  // namespace practice
