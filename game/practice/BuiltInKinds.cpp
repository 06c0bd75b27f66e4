// The three built-in kinds (听声调 tone ear, 找字母 letter ear, 拼一拼 blend), the kind
// registry and the context the kinds build from.
#include "game/practice/BuiltInKinds.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/Random.h"
#include "game/content/AlphabetManeger.h"
#include "game/practice/ChoiceQuestion.h"
#include "game/practice/Confusables.h"
#include "game/practice/SayKind.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"

namespace practice {

// ---- context --------------------------------------------------------------------------------

bool PracticeContext::IsLearned(int id) const {
    return std::any_of(learned.begin(), learned.end(),
                       [id](const LetterPtr& l) { return l && l->id == id; });
}

const Letter* PracticeContext::LetterOf(int id) const {
    auto it = letters.find(id);
    return it == letters.end() ? nullptr : it->second.get();
}

// ---- registry -------------------------------------------------------------------------------

namespace {

std::vector<std::unique_ptr<QuestionKind>>& Registry() {
    static std::vector<std::unique_ptr<QuestionKind>> kinds;
    return kinds;
}

template <typename T>
void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i)));
        std::swap(v[i - 1], v[j]);
    }
}

template <typename T>
const T& Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(v.size())))];
}

bool IsInitial(const Letter& l) {
    return l.letterType == GameDefine::LetterType::声母;
}

LetterPtr InTone(const Letter& l, int tone) {
    LetterPtr copy = AlphabetManeger::CloneLetter(l);
    copy->pitch = tone;
    return copy;
}

std::string LetterClip(int id, int tone) {
    return std::to_string(id) + "-" + std::to_string(tone);
}

// A letter tile in the middle of an option slot, not touchable itself (the slot takes the
// touch).
void BuildTile(engine::GameObject* slot, const LetterPtr& letter, float size) {
    if (AlphabetManeger* catalogue = AlphabetManeger::Instance.get()) {
        catalogue->GetAlphabet(slot, letter, false, size, nullptr);
    }
}

}  // namespace

const std::vector<std::unique_ptr<QuestionKind>>& Kinds() {
    return Registry();
}

void RegisterKind(std::unique_ptr<QuestionKind> kind) {
    if (!kind) return;
    for (auto& k : Registry()) {
        if (k->name() == kind->name()) {
            k = std::move(kind);
            return;
        }
    }
    Registry().push_back(std::move(kind));
}

void UnregisterKind(std::string_view name) {
    auto& kinds = Registry();
    std::erase_if(kinds,
                  [name](const std::unique_ptr<QuestionKind>& k) { return k->name() == name; });
}

int KindIndex(std::string_view name) {
    const auto& kinds = Registry();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i]->name() == name) return static_cast<int>(i);
    }
    return -1;
}

// ---- 听声调: hear a final in one tone, find the tone ---------------------------------------

std::vector<ItemKey> ToneEarKind::Items(const PracticeContext& ctx) const {
    std::vector<ItemKey> items;
    for (const LetterPtr& l : ctx.learned) {
        if (!l || IsInitial(*l)) continue;  // initials are read in no tone
        for (int t = 1; t <= 4; ++t) items.push_back({l->id, t});
    }
    return items;
}

std::unique_ptr<Question> ToneEarKind::Make(ItemKey item, const PracticeContext& ctx) const {
    const Letter* l = ctx.LetterOf(item.id);
    if (!l || IsInitial(*l) || item.tone < 1 || item.tone > 4) return nullptr;
    auto q = std::make_unique<ChoiceQuestion>();
    q->item = item;
    q->instruction = {kToneClip};
    q->clip = {LetterClip(item.id, item.tone)};
    // The four tones in their order, as on the chart: the child hears which one it was.
    for (int t = 1; t <= 4; ++t) {
        LetterPtr shown = InTone(*l, t);
        q->options.push_back({t == item.tone, shown, nullptr,
                              [shown](engine::GameObject* slot) { BuildTile(slot, shown, 1.0f); }});
    }
    return q;
}

// ---- 找字母: hear a letter, find it among look-alikes ---------------------------------------

namespace {

// Learned letters that may stand beside target as wrong options: none read like it.
std::vector<LetterPtr> Distractors(const PracticeContext& ctx, const Letter& target) {
    std::vector<LetterPtr> out;
    for (const LetterPtr& l : ctx.learned) {
        if (!l || l->id == target.id) continue;
        if (ctx.confusables && ctx.confusables->SameSound(l->id, target.id)) continue;
        out.push_back(l);
    }
    return out;
}

}  // namespace

std::vector<ItemKey> LetterEarKind::Items(const PracticeContext& ctx) const {
    std::vector<ItemKey> items;
    for (const LetterPtr& l : ctx.learned) {
        if (l && Distractors(ctx, *l).size() >= kMinOptions - 1) items.push_back({l->id, 0});
    }
    return items;
}

std::unique_ptr<Question> LetterEarKind::Make(ItemKey item, const PracticeContext& ctx) const {
    const Letter* target = ctx.LetterOf(item.id);
    if (!target || item.tone != 0) return nullptr;
    std::vector<LetterPtr> pool = Distractors(ctx, *target);
    if (pool.size() < kMinOptions - 1) return nullptr;
    const size_t wrong = std::min<size_t>(pool.size(), kMaxOptions - 1);
    Shuffle(pool);
    // Look-alikes and sound-alikes first, so that at least one stands beside the right letter.
    if (ctx.confusables) {
        const std::set<int>& alike = ctx.confusables->Of(target->id);
        std::stable_partition(pool.begin(), pool.end(),
                              [&](const LetterPtr& l) { return alike.count(l->id) > 0; });
    }
    std::vector<LetterPtr> chosen;
    for (const LetterPtr& l : pool) {
        if (chosen.size() == wrong) break;
        // Two wrong options that sound alike would be the same answer twice.
        const bool twin = std::any_of(chosen.begin(), chosen.end(), [&](const LetterPtr& c) {
            return ctx.confusables && ctx.confusables->SameSound(c->id, l->id);
        });
        if (!twin) chosen.push_back(l);
    }
    if (chosen.size() < kMinOptions - 1) return nullptr;
    auto q = std::make_unique<ChoiceQuestion>();
    q->item = item;
    q->instruction = {kLetterClip};
    q->clip = {LetterClip(target->id, 0)};
    std::vector<ChoiceQuestion::Option> options;
    LetterPtr right = InTone(*target, 0);
    options.push_back({true, right, nullptr,
                       [right](engine::GameObject* slot) { BuildTile(slot, right, 1.0f); }});
    for (const LetterPtr& l : chosen) {
        LetterPtr shown = InTone(*l, 0);
        options.push_back({false, shown, nullptr,
                           [shown](engine::GameObject* slot) { BuildTile(slot, shown, 1.0f); }});
    }
    Shuffle(options);
    q->options = std::move(options);
    return q;
}

// ---- 拼一拼: hear a word, find its spelled syllable ----------------------------------------

namespace {

// The glyph pictures of ü and of u.
constexpr const char* kUmlautPicture = "6";
constexpr const char* kUPicture = "5";

// A spelled syllable: initial (0 for none), final, tone.
using Syllable = std::tuple<int, int, int>;

bool SyllableOf(const PracticeContext& ctx, const Word& w, Syllable& out) {
    if (w.letter.empty() || w.letter.size() > 2 || w.pitch < 1 || w.pitch > 4) return false;
    int ids[2] = {0, 0};
    for (size_t i = 0; i < w.letter.size(); ++i) {
        try {
            ids[i] = std::stoi(w.letter[i]);
        } catch (...) {
            return false;
        }
    }
    const int initial = w.letter.size() == 2 ? ids[0] : 0;
    const int final = w.letter.size() == 2 ? ids[1] : ids[0];
    const Letter* f = ctx.LetterOf(final);
    if (!f || IsInitial(*f)) return false;
    if (initial != 0) {
        const Letter* i = ctx.LetterOf(initial);
        if (!i || !IsInitial(*i)) return false;
    }
    out = {initial, final, w.pitch};
    return true;
}

bool AllLearned(const PracticeContext& ctx, const Syllable& s) {
    return (std::get<0>(s) == 0 || ctx.IsLearned(std::get<0>(s))) && ctx.IsLearned(std::get<1>(s));
}

int Differences(const Syllable& a, const Syllable& b) {
    return (std::get<0>(a) != std::get<0>(b)) + (std::get<1>(a) != std::get<1>(b)) +
           (std::get<2>(a) != std::get<2>(b));
}

// A syllable written as one letter record, to be shown on one tile: the initial's pictures,
// then the final's with the tone mark on the final's tone-carrying picture. ü drops its dots
// after j, q and x.
LetterPtr Spelled(const PracticeContext& ctx, const Syllable& s) {
    const auto& [initial, final, tone] = s;
    auto out = std::make_shared<Letter>();
    const Letter* f = ctx.LetterOf(final);
    const Letter* i = initial ? ctx.LetterOf(initial) : nullptr;
    out->letterType = f ? f->letterType : GameDefine::LetterType::单韵母;
    out->id = final;
    out->pitch = tone;
    if (i) {
        out->letter = i->letter;
        out->sprite = i->sprite;
    }
    if (f) {
        const bool dropDots = i && (i->letter == "j" || i->letter == "q" || i->letter == "x");
        out->letter += f->letter;
        for (const std::string& p : f->sprite) {
            out->sprite.push_back(dropDots && p == kUmlautPicture ? kUPicture : p);
        }
        out->pitchPos = static_cast<int>(i ? i->sprite.size() : 0) + f->pitchPos;
    }
    return out;
}

// The syllable of a word as an option: its spelling and tone only, no characters.
WordPtr SpelledOnly(const Word& w) {
    WordPtr copy = AlphabetManeger::CloneWord(w);
    copy->word.clear();
    return copy;
}

// Height of the split syllable above the stage's centre, over the options.
constexpr float kRevealY = 200;

class BlendQuestion : public ChoiceQuestion {
  public:
    WordPtr word;  // the word heard
    Syllable syllable;

  protected:
    void Reveal(QuestionHost& host, bool /*right*/) override {
        engine::GameObject* stage = host.Stage();
        AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
        if (!stage || !catalogue) return;
        // The syllable taken apart: the initial and the final in the word's tone, side by side.
        const auto& [initial, final, tone] = syllable;
        std::vector<LetterPtr> parts;
        if (initial != 0) parts.push_back(catalogue->GetLetter(initial));
        parts.push_back(catalogue->GetLetter(final));
        if (parts.back()) parts.back()->pitch = tone;
        const float gap = 300;
        float x = -(static_cast<float>(parts.size()) - 1) * gap / 2;
        for (const LetterPtr& p : parts) {
            if (!p) continue;
            engine::GameObject* place = engine::GameObject::Create("BlendPart", stage);
            place->transform()->SetLocalPosition({x, kRevealY, 0});
            catalogue->GetAlphabet(place, p, false, 1.0f, nullptr);
            x += gap;
        }
    }
    std::vector<std::string> Follow(bool /*right*/) const override {
        const auto& [initial, final, tone] = syllable;
        std::vector<std::string> spelled;
        if (initial != 0) spelled.push_back("spell/" + std::to_string(initial));
        spelled.push_back(LetterClip(final, tone));
        spelled.push_back(AlphabetManeger::GetWordAudio(*word));
        return spelled;
    }
};

}  // namespace

std::vector<ItemKey> BlendKind::Items(const PracticeContext& ctx) const {
    std::set<ItemKey> items;
    for (const WordPtr& w : ctx.words) {
        Syllable s;
        if (w && SyllableOf(ctx, *w, s) && AllLearned(ctx, s)) {
            items.insert({std::get<1>(s), std::get<2>(s)});
        }
    }
    return {items.begin(), items.end()};
}

std::unique_ptr<Question> BlendKind::Make(ItemKey item, const PracticeContext& ctx) const {
    // Every syllable of the catalogue once, with a word that has it.
    std::map<Syllable, WordPtr> all;
    std::vector<std::pair<Syllable, WordPtr>> heard;
    for (const WordPtr& w : ctx.words) {
        Syllable s;
        if (!w || !SyllableOf(ctx, *w, s)) continue;
        all.emplace(s, w);
        if (std::get<1>(s) == item.id && std::get<2>(s) == item.tone && AllLearned(ctx, s)) {
            heard.emplace_back(s, w);
        }
    }
    if (heard.empty()) return nullptr;
    const auto& [syllable, word] = Pick(heard);
    // Wrong options: other real syllables, by preference one step away (another initial,
    // final or tone), spelled with learned letters; one of them in another tone where there
    // is one, so that the child listens for the tone as well as the sounds.
    std::vector<std::pair<Syllable, WordPtr>> near, toneOnly, far;
    for (const auto& [s, w] : all) {
        if (s == syllable) continue;
        const int d = Differences(s, syllable);
        const bool learned = AllLearned(ctx, s);
        if (d == 1 && std::get<2>(s) != std::get<2>(syllable)) {
            toneOnly.emplace_back(s, w);
        } else if (d == 1 && learned) {
            near.emplace_back(s, w);
        } else {
            far.emplace_back(s, w);
        }
    }
    Shuffle(near);
    Shuffle(toneOnly);
    Shuffle(far);
    // A copy for the comparison: clang 14 cannot capture a structured binding.
    const Syllable target = syllable;
    std::stable_sort(far.begin(), far.end(), [&](const auto& a, const auto& b) {
        return std::make_pair(Differences(a.first, target), !AllLearned(ctx, a.first)) <
               std::make_pair(Differences(b.first, target), !AllLearned(ctx, b.first));
    });
    std::vector<std::pair<Syllable, WordPtr>> wrong;
    if (!toneOnly.empty()) wrong.push_back(toneOnly.front());
    for (auto* list : {&near, &toneOnly, &far}) {
        for (const auto& c : *list) {
            if (wrong.size() >= kOptions - 1) break;
            if (std::none_of(wrong.begin(), wrong.end(),
                             [&](const auto& x) { return x.first == c.first; })) {
                wrong.push_back(c);
            }
        }
    }
    if (wrong.size() < kOptions - 1) return nullptr;

    auto q = std::make_unique<BlendQuestion>();
    q->item = item;
    q->word = word;
    q->syllable = syllable;
    q->instruction = {kBlendClip};
    q->clip = {AlphabetManeger::GetWordAudio(*word)};
    std::vector<ChoiceQuestion::Option> options;
    auto add = [&](bool right, const std::pair<Syllable, WordPtr>& option) {
        LetterPtr shown = Spelled(ctx, option.first);
        options.push_back({right, shown, SpelledOnly(*option.second),
                           [shown](engine::GameObject* slot) { BuildTile(slot, shown, 1.0f); }});
    };
    add(true, {syllable, word});
    for (const auto& w : wrong) add(false, w);
    Shuffle(options);
    q->options = std::move(options);
    return q;
}

void RegisterBuiltInKinds() {
    if (KindIndex("tone") < 0) RegisterKind(std::make_unique<ToneEarKind>());
    if (KindIndex("letter") < 0) RegisterKind(std::make_unique<LetterEarKind>());
    if (KindIndex("blend") < 0) RegisterKind(std::make_unique<BlendKind>());
    if (KindIndex("say") < 0) RegisterKind(std::make_unique<SayKind>());
}

PracticeContext MakeContext(const Confusables* confusables) {
    PracticeContext ctx;
    ctx.confusables = confusables;
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    if (!catalogue) return ctx;
    const AllGameData* data = DataManager::Instance ? &DataManager::Instance->MainData : nullptr;
    for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
        const auto* dic = catalogue->GetLetterDic(static_cast<GameDefine::LetterType>(t));
        if (!dic) continue;
        for (const auto& [id, letter] : *dic) {
            ctx.letters.emplace(id, letter);
            if (data && data->AlphabetLearn.ListContains(std::to_string(id))) {
                ctx.learned.push_back(letter);
            }
        }
    }
    std::sort(ctx.learned.begin(), ctx.learned.end(),
              [](const LetterPtr& a, const LetterPtr& b) { return a->id < b->id; });
    for (const auto& [filing, words] : catalogue->allWord) {
        for (const WordPtr& w : words) ctx.words.push_back(w);
    }
    return ctx;
}

}  // namespace practice
