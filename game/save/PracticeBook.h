// The child's practice record: one review entry per letter and per final in one tone, kept in
// five boxes that come back after 0, 1, 3, 7 and 14 days; the exam reports already counted;
// and the stars practice paid today. Also the choice of a round's next question.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct ExamReportData;

namespace practice {

inline constexpr int kBoxes = 5;
// Days until an entry of box b (1 to 5) is asked again.
inline constexpr int kBoxDays[kBoxes] = {0, 1, 3, 7, 14};
// Stars practice pays at most in one day, whatever the kind of question.
inline constexpr int kDailyStars = 20;
// A pass with at least this many misses (a letter traced with many slips) moves down a box.
inline constexpr int kManyMisses = 3;
// The most entries a stored record may hold: far above the catalogue's letters in five tones.
inline constexpr size_t kMaxEntries = 2000;
// The most exam reports whose questions are remembered as counted.
inline constexpr size_t kMaxExams = 1000;

// What one question practises: a letter (tone 0) or a final in tone 1 to 4.
struct ItemKey {
    int id = 0;
    int tone = 0;
    auto operator<=>(const ItemKey&) const = default;
};

// How one question went. A choice question is right on the first touch or not at all; a kind
// that lets the child try again (tracing) reports the pass and the slips on the way.
struct Outcome {
    bool right = false;
    int misses = 0;
};

struct ReviewEntry {
    int box = 1;       // 1 to kBoxes
    int64_t due = 0;   // the day it is asked again
    int64_t seen = 0;  // the day it was last practised
    int tries = 0;     // questions asked
    int right = 0;     // of them right
};

// Calendar days in local time since 1970-01-01; the clock of every date in practice.
int64_t DayOf(std::time_t t);
// The clock practice reads (tests set a fixed one).
extern std::function<std::time_t()> Now;
int64_t Today();

// Where an item stands for the next round: asked first when due, then never practised, then
// the rest.
enum class Standing { due = 0, fresh = 1, rest = 2 };

class PracticeBook {
  public:
    static constexpr int kVersion = 1;

    const ReviewEntry* Find(ItemKey item) const;
    Standing StandingOf(ItemKey item, int64_t today) const;
    // Files one answered question: a clean right answer moves the entry up a box, a pass with
    // kManyMisses or more slips down one, a wrong answer back to box 1; a right answer with
    // fewer slips keeps its box. The entry is due again after its box's days.
    void Record(ItemKey item, Outcome outcome, int64_t today);
    // Puts the item in box 1, due today (an exam question answered wrong).
    void PutInFirstBox(ItemKey item, int64_t today);

    // Every question answered wrong in the exam reports not counted before puts its letter in
    // box 1 (a tone question: that letter in that tone). Each stored report counts once; the
    // reports no longer stored are forgotten. Returns the number of questions counted now.
    int CountExamMisses(const std::vector<ExamReportData>& reports, int64_t today);

    // The daily star cap: true (and counted) while fewer than kDailyStars were paid today.
    bool TakeStar(int64_t today);
    int starsToday(int64_t today) const { return today == _starDay ? _starsToday : 0; }

    const std::map<ItemKey, ReviewEntry>& entries() const { return _entries; }
    size_t examsCounted() const { return _exams.size(); }

    // The versioned JSON text of the record, and its reader: false (with why) for a text that
    // is not such a record, of another version, or out of bounds; out is then untouched.
    std::string ToJson() const;
    static bool FromJson(const std::string& text, PracticeBook& out, std::string& why);

  private:
    std::map<ItemKey, ReviewEntry> _entries;
    std::set<std::string> _exams;
    int64_t _starDay = 0;
    int _starsToday = 0;
};

// One question a kind can ask: the item and the kind (an index into the round's kinds).
struct Candidate {
    ItemKey item;
    int kind = 0;
};

// The next question of a round: the candidate whose item is not yet used, best by standing
// (due ones most overdue and in the lowest box first), preferring another kind than the last
// within one standing; ties broken by tieBreak(n) (a number in [0, n)). forcedKind >= 0 takes
// only candidates of that kind. -1 when none is left.
int PickNext(const PracticeBook& book, const std::vector<Candidate>& candidates,
             const std::set<ItemKey>& used, int64_t today, int forcedKind, int lastKind,
             const std::function<int(int)>& tieBreak);

}  // namespace practice
