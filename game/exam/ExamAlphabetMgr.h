// The exam rules service: which letter types combine into a syllable, and the answer options
// of an exam question drawn over the letter types the child has finished.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/content/GameDefine.h"
#include "game/content/Letter.h"

class Alphabet;

class ExamAlphabetMgr : public engine::Component {
  public:
    // The registered service; null until one starts and again once it is gone.
    static engine::Ref<ExamAlphabetMgr> Instance;

    // A draw looks at this many candidates before it falls back to the question letter.
    static constexpr int kSameTypeCandidates = 20;
    static constexpr int kOtherTypeDraws = 19;

    // The combination rules: each list names types that may be joined.
    std::vector<std::vector<GameDefine::LetterType>> _ruleList;

    // Appends the four rules and registers the service.
    void Start() override;
    void OnDestroy() override;

    // Appends the four combination rules (the list is only ever appended to).
    void InitRule();
    // Whether the two tiles' letter types stand together in one rule.
    bool CheckLetter(const Alphabet* go1, const Alphabet* go2) const;
    bool CheckLetter(GameDefine::LetterType t1, GameDefine::LetterType t2) const;

    // Whether some entry of the list has the letter's id.
    static bool ChangeExitLetter(const Letter& letter, const std::vector<LetterPtr>& letterList);
    // A letter of the question letter's own type, not the question letter and not yet listed;
    // a copy of the question letter when none is found within kSameTypeCandidates.
    LetterPtr GetSameTypeLetter(const Letter& letter, const std::vector<LetterPtr>& letterList);
    // A letter of another finished type, not yet listed (the same-type draw when only one
    // type is finished); a copy of the question letter when none is found.
    LetterPtr GetOtherTypeLetter(const Letter& letter, const std::vector<LetterPtr>& letterList);

    // The four option builders: max options, the first `error` of them wrong (isAnswer 0),
    // the rest right (isAnswer 1). The caller shuffles them.
    std::vector<LetterPtr> letterSelfAll(const Letter& letter, int max, int error);
    std::vector<LetterPtr> letterSelfPith(const Letter& letter, int letterPitch, int max,
                                          int error);
    std::vector<LetterPtr> letterWriteAll(const Letter& letter, int max, int error);
    std::vector<LetterPtr> GetTypeLetter(const Letter& letter, int max, int error);

    // The finished letter types of the saved progress, in the order finished. A key that
    // names no letter type is skipped, with one log line per key and service.
    std::vector<GameDefine::LetterType> FinishedTypes();

    // The same-type step's wrap: an index at or past end goes round to the type's first ids.
    static int WrapIndex(int index, int first, int end);

  private:
    LetterPtr Copy(const Letter& letter) const;
    // The next letter of type t by the given id; null (a rejected candidate) when the
    // catalogue has none.
    LetterPtr Candidate(GameDefine::LetterType t, int id) const;

    std::set<std::string> _reportedKeys;
};
