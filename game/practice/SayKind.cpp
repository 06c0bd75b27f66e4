// The say question: the letter on the stage, listening after its reading, the curves, a
// gentle second try, and silence read to once more.
#include "game/practice/SayKind.h"

#include <string>

#include "game/content/AlphabetManeger.h"
#include "game/core/Listening.h"
#include "game/core/SoundManager.h"
#include "game/widgets/ToneCurve.h"

namespace practice {
namespace {

bool IsInitial(const Letter& l) {
    return l.letterType == GameDefine::LetterType::声母;
}

std::string Clip(ItemKey item) {
    return std::to_string(item.id) + "-" + std::to_string(item.tone);
}

class SayQuestion : public Question {
  public:
    LetterPtr shown;

    ~SayQuestion() override {
        if (ListenAttempt* a = attempt_.get()) a->Cancel();
    }

    std::vector<std::string> Prompt() const override { return {kSayClip, Clip(item)}; }

    void Show(QuestionHost& host) override {
        host_ = &host;
        engine::GameObject* stage = host.Stage();
        if (!stage) return;
        if (AlphabetManeger* catalogue = AlphabetManeger::Instance.get()) {
            catalogue->GetAlphabet(stage, shown, false, 2.0f, nullptr);
        }
        // On an object of its own, which goes with the question's objects.
        engine::GameObject* ear = engine::GameObject::Create("SayListener", stage);
        attempt_ = engine::Ref<ListenAttempt>(ear->AddComponent<ListenAttempt>());
        if (SoundManager* sound = SoundManager::Instance.get()) {
            if (engine::AudioClipPtr clip = sound->GetClip(Clip(item))) {
                model_ = Listening::ModelCurve(clip->file, ToneOf());
            }
        }
    }

    // The prompt was heard (when the question appears, and again after the ear button).
    void PromptHeard() override {
        if (answered_) return;
        Listen();
    }
    // It takes an answer while it listens (spoken, never touched).
    bool Answerable() const override {
        const ListenAttempt* a = attempt_.get();
        return host_ && !answered_ && a && a->listening();
    }
    engine::GameObject* ScriptTarget(bool) const override { return nullptr; }

  private:
    int ToneOf() const { return IsInitial(*shown) ? -1 : item.tone; }

    void Listen() {
        ListenAttempt* attempt = attempt_.get();
        if (!attempt || !host_) return;
        Listening::SetAsked(item.id, item.tone);
        attempt->Begin(ToneOf(), Listening::kAttemptSeconds,
                       [this](ListenAttempt::Outcome o, const ToneVerdict& v) { Heard(o, v); });
    }

    void Heard(ListenAttempt::Outcome outcome, const ToneVerdict& verdict) {
        using O = ListenAttempt::Outcome;
        if (outcome == O::Silent) {
            // Silence is no wrong answer: the letter is read once more; after that the
            // question waits for the ear button.
            if (readAgain_) return;
            readAgain_ = true;
            host_->Speak({Clip(item)}, [this] { Listen(); });
            return;
        }
        if (engine::GameObject* stage = host_->Stage()) {
            tone_curve::Show(stage, {0, 150}, {560, 240}, model_, verdict.curve);
        }
        if (outcome == O::Matched || tries_ >= 1) {
            answered_ = true;
            Listening::SetAsked(0, 0);
            Outcome result;
            result.right = outcome == O::Matched;
            result.misses = tries_;
            host_->Answered(result, result.right ? std::vector<std::string>{}
                                                 : std::vector<std::string>{Clip(item)});
            return;
        }
        ++tries_;
        host_->Speak({"listen/again", Clip(item)}, [this] { Listen(); });
    }

    QuestionHost* host_ = nullptr;
    engine::Ref<ListenAttempt> attempt_;
    std::vector<float> model_;
    int tries_ = 0;
    bool readAgain_ = false;
    bool answered_ = false;
};

}  // namespace

std::vector<ItemKey> SayKind::Items(const PracticeContext& ctx) const {
    std::vector<ItemKey> items;
    if (!Listening::Available()) return items;
    for (const LetterPtr& l : ctx.learned) {
        if (!l) continue;
        if (IsInitial(*l)) {
            items.push_back({l->id, 0});
        } else {
            for (int t = 1; t <= 4; ++t) items.push_back({l->id, t});
        }
    }
    return items;
}

std::unique_ptr<Question> SayKind::Make(ItemKey item, const PracticeContext& ctx) const {
    const Letter* l = ctx.LetterOf(item.id);
    if (!l) return nullptr;
    auto q = std::make_unique<SayQuestion>();
    q->item = item;
    q->shown = AlphabetManeger::CloneLetter(*l);
    q->shown->pitch = item.tone;
    return q;
}

}  // namespace practice
