// The exam rules service: combination rules, the same-type and other-type draws and the four
// option builders.
#include "game/exam/ExamAlphabetMgr.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/content/AlphabetManeger.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"

using GameDefine::LetterType;

engine::Ref<ExamAlphabetMgr> ExamAlphabetMgr::Instance;

namespace {

int Rand(int a, int b) {
    // Callers rely on b itself never being drawn: they pass a container's size as b and use the
    // result as an index.
    return engine::Random::Range(a, b);
}

// A stored text made safe for one log line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // The cast keeps the bytes of UTF-8 text, which are negative where char is signed and
        // would otherwise count as below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

}  // namespace

void ExamAlphabetMgr::Start() {
    // The rules are filled in before Instance is set, so whoever reaches the service through
    // Instance finds them ready.
    InitRule();
    Instance = this;
}

void ExamAlphabetMgr::OnDestroy() {
    // Instance is cleared only if it still points here, so a successor that has already taken over
    // stays in place.
    if (Instance.get() == this) Instance = engine::Ref<ExamAlphabetMgr>();
}

void ExamAlphabetMgr::InitRule() {
    _ruleList.push_back({LetterType::声母, LetterType::前鼻韵母});
    _ruleList.push_back({LetterType::声母, LetterType::单韵母});
    _ruleList.push_back({LetterType::声母, LetterType::后鼻韵母});
    _ruleList.push_back({LetterType::声母, LetterType::复韵母});
}

bool ExamAlphabetMgr::CheckLetter(const Alphabet* go1, const Alphabet* go2) const {
    if (!go1 || !go2 || !go1->GetLetter() || !go2->GetLetter()) return false;
    return CheckLetter(go1->GetLetter()->letterType, go2->GetLetter()->letterType);
}

bool ExamAlphabetMgr::CheckLetter(LetterType t1, LetterType t2) const {
    for (const auto& rule : _ruleList) {
        // Membership is tested, not position, so swapping the two types gives the same answer.
        bool has1 = std::find(rule.begin(), rule.end(), t1) != rule.end();
        bool has2 = std::find(rule.begin(), rule.end(), t2) != rule.end();
        if (has1 && has2) return true;
    }
    return false;
}

bool ExamAlphabetMgr::ChangeExitLetter(const Letter& letter,
                                       const std::vector<LetterPtr>& letterList) {
    // Only ids are compared, so a copy with another pitch still counts as present; null entries
    // are passed over.
    return std::any_of(letterList.begin(), letterList.end(),
                       [&](const LetterPtr& l) { return l && l->id == letter.id; });
}

int ExamAlphabetMgr::WrapIndex(int index, int first, int end) {
    if (end <= 0) return first;
    // With first 24 and end 30, index 31 becomes 31 % 30 + 24 = 25. The guard above keeps the
    // modulo away from zero.
    return index >= end ? index % end + first : index;
}

LetterPtr ExamAlphabetMgr::Copy(const Letter& letter) const {
    return AlphabetManeger::CloneLetter(letter);
}

LetterPtr ExamAlphabetMgr::Candidate(LetterType t, int id) const {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    const AlphabetManeger::LetterMap* map = catalogue ? catalogue->GetLetterDic(t) : nullptr;
    // The id is looked up in the map first, so a gap in the numbering gives null here and
    // GetLetter is asked only for ids that exist.
    if (!map || !map->Find(id)) return nullptr;
    return catalogue->GetLetter(t, id);
}

LetterPtr ExamAlphabetMgr::GetSameTypeLetter(const Letter& letter,
                                             const std::vector<LetterPtr>& letterList) {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    const AlphabetManeger::LetterMap* map =
        catalogue ? catalogue->GetLetterDic(letter.letterType) : nullptr;
    if (!map || map->size() == 0) return Copy(letter);
    const int first = catalogue->GetAllTypeFirstID(letter.letterType);
    // One past the last id, provided the type's ids run on without gaps; an id in a gap is turned
    // down by Candidate.
    const int end = first + static_cast<int>(map->size());

    // Turns down the letter itself, ids that are not in the catalogue and letters already in the
    // list.
    auto accept = [&](int index) -> LetterPtr {
        if (index == letter.id) return nullptr;
        LetterPtr c = Candidate(letter.letterType, index);
        if (!c || ChangeExitLetter(*c, letterList)) return nullptr;
        return c;
    };
    int index = Rand(first, end);
    LetterPtr found = accept(index);
    // Walks on from the first draw in random steps of 1 to 3, wrapping round at the end. The walk
    // may meet the same id twice, so it is the cap on candidates, first draw included, that ends
    // it when nothing fits.
    for (int examined = 1; !found && examined < kSameTypeCandidates; ++examined) {
        index = WrapIndex(index + Rand(1, 3), first, end);
        found = accept(index);
    }
    // The fallback is a copy of the letter itself; the option builders write to the result without
    // a null check.
    return found ? found : Copy(letter);
}

LetterPtr ExamAlphabetMgr::GetOtherTypeLetter(const Letter& letter,
                                              const std::vector<LetterPtr>& letterList) {
    std::vector<LetterType> types = FinishedTypes();
    // One finished type (or, from a damaged save, none): the other letters of its own type.
    if (types.size() <= 1) return GetSameTypeLetter(letter, letterList);
    // At least two entries are present here, so one is still left to draw from after the letter's
    // own type is taken out.
    if (auto it = std::find(types.begin(), types.end(), letter.letterType); it != types.end()) {
        types.erase(it);
    }
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    if (!catalogue) return Copy(letter);
    for (int draw = 0; draw < kOtherTypeDraws; ++draw) {
        LetterType t = types[static_cast<size_t>(Rand(0, static_cast<int>(types.size())))];
        const AlphabetManeger::LetterMap* map = catalogue->GetLetterDic(t);
        const int first = catalogue->GetAllTypeFirstID(t);
        // A type without a map counts as empty; Candidate then returns null and the draw is simply
        // used up.
        const int count = map ? static_cast<int>(map->size()) : 0;
        int index = Rand(first, first + count);
        if (index == letter.id) continue;
        LetterPtr c = Candidate(t, index);
        if (c && !ChangeExitLetter(*c, letterList)) return c;
    }
    return Copy(letter);
}

// The first `error` options are wrong and the rest are right, in that fixed order: max 4 and error
// 3 give three wrong ones, then the answer. The growing list is passed to each draw so that
// letters already chosen are avoided.
std::vector<LetterPtr> ExamAlphabetMgr::letterSelfAll(const Letter& letter, int max, int error) {
    std::vector<LetterPtr> list;
    int a = Rand(0, 5);
    for (int k = 0; k < max; ++k, ++a) {
        LetterPtr option;
        if (k < error) {
            option = GetOtherTypeLetter(letter, list);
            // Pitches run on from a random start, so neighbouring wrong options differ: a start of
            // 3 gives 3, 4, 0.
            option->pitch = a % 5;
            option->isAnswer = 0;
        } else {
            option = Copy(letter);
            option->isAnswer = 1;
        }
        list.push_back(std::move(option));
    }
    return list;
}

std::vector<LetterPtr> ExamAlphabetMgr::letterSelfPith(const Letter& letter, int letterPitch,
                                                       int max, int error) {
    std::vector<LetterPtr> list;
    int a = Rand(0, 4);
    for (int k = 0; k < max; ++k, ++a) {
        LetterPtr option;
        if (k < error) {
            option = GetOtherTypeLetter(letter, list);
            // Here pitches stay within 1 to 4 and 0 never occurs: a start of 2 gives 3, 4, 1.
            option->pitch = a % 4 + 1;
            option->isAnswer = 0;
        } else {
            option = Copy(letter);
            // The right option takes the pitch asked for in place of the one copied from the
            // letter.
            option->pitch = letterPitch;
            option->isAnswer = 1;
        }
        list.push_back(std::move(option));
    }
    return list;
}

std::vector<LetterPtr> ExamAlphabetMgr::letterWriteAll(const Letter& letter, int max, int error) {
    std::vector<LetterPtr> list;
    int a = Rand(0, 5);
    for (int k = 0; k < max; ++k, ++a) {
        LetterPtr option;
        if (k < error) {
            option = GetOtherTypeLetter(letter, list);
            option->pitch = a % 5;
            // Drawn after the option is chosen, since the range depends on that option's own
            // sprites: three sprites give an index from 1 to 3. The sign on the next line is an
            // even choice.
            option->offsetIndex = Rand(1, static_cast<int>(option->sprite.size()) + 1);
            option->offsetPos = Rand(0, 2) == 0 ? 1 : -1;
            option->isAnswer = 0;
        } else {
            option = Copy(letter);
            option->isAnswer = 1;
        }
        list.push_back(std::move(option));
    }
    return list;
}

std::vector<LetterPtr> ExamAlphabetMgr::GetTypeLetter(const Letter& letter, int max, int error) {
    std::vector<LetterPtr> list;
    int a = Rand(0, 5);
    for (int k = 0; k < max; ++k, ++a) {
        LetterPtr option;
        if (k < error) {
            option = GetOtherTypeLetter(letter, list);
            option->isAnswer = 0;
        } else {
            // A right answer here is another letter of the same type, not the letter itself, as
            // long as the draw finds one.
            option = GetSameTypeLetter(letter, list);
            option->isAnswer = 1;
        }
        // Set outside the branch, so right and wrong options share one run of pitches and the
        // pitch does not give the answer away.
        option->pitch = a % 5;
        list.push_back(std::move(option));
    }
    return list;
}

std::vector<LetterType> ExamAlphabetMgr::FinishedTypes() {
    std::vector<LetterType> types;
    // Without a save store the list is empty, which makes GetOtherTypeLetter draw from the
    // letter's own type.
    if (!DataManager::Instance) return types;
    for (const std::string& key : DataManager::Instance->MainData.AlphabetLearnType.StringList()) {
        if (std::optional<LetterType> t = GameDefine::LetterTypeFromName(key)) {
            types.push_back(*t);
        } else if (_reportedKeys.insert(key).second) {
            engine::Log::Info("exam: finished type \"" + OneLine(key) +
                              "\" is not a letter type; skipped");
        }
    }
    return types;
}
