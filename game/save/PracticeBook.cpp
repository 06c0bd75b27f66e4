// The practice record: boxes, exam misses, the daily star cap, its JSON form and the choice of
// a round's next question.
#include "game/save/PracticeBook.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/Json.h"
#include "game/content/GameDefine.h"
#include "game/save/ExamReportData.h"

namespace practice {

// Keeps a spaced-repetition record of letters and tones and chooses what to ask next from it.
// Record files answers and CountExamMisses files exam mistakes through PutInFirstBox, both into
// one map of entries; PickNext reads that map through Find to rank the candidates. Days are plain
// integers from DayOf, and the methods take today as an argument, so one round can work with a
// single date. ToJson and FromJson carry the entries, the counted exams and the star count to text
// and back.
std::function<std::time_t()> Now = [] { return std::time(nullptr); };

int64_t DayOf(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    // Days from the civil date (proleptic Gregorian), as in H. Hinnant's days_from_civil.
    const int64_t m = local.tm_mon + 1, d = local.tm_mday;
    // The year is counted from March, which puts the leap day at its end; January and February
    // therefore belong to the year before.
    int64_t y = local.tm_year + 1900 - (m <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves day 0 to 1970-01-01. For that date y is 1969, era 4, yoe 369 and doe
    // 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

int64_t Today() {
    return DayOf(Now());
}

// The pointer leads into the map: adding other entries leaves it valid, replacing the book does
// not. Null means the item was never filed.
const ReviewEntry* PracticeBook::Find(ItemKey item) const {
    auto it = _entries.find(item);
    return it == _entries.end() ? nullptr : &it->second;
}

Standing PracticeBook::StandingOf(ItemKey item, int64_t today) const {
    const ReviewEntry* e = Find(item);
    if (!e) return Standing::fresh;
    return e->due <= today ? Standing::due : Standing::rest;
}

// An unknown item starts in box 1, so a first clean right answer puts it in box 2, due tomorrow.
// From box 3, a clean answer leads to box 4 and 7 days, a pass with three misses to box 2 and 1
// day, and a wrong answer to box 1, due again today. One or two misses match no branch: the box
// stays and only the date is renewed.
void PracticeBook::Record(ItemKey item, Outcome outcome, int64_t today) {
    ReviewEntry& e = _entries[item];
    if (!outcome.right) {
        e.box = 1;
    } else if (outcome.misses <= 0) {
        e.box = std::min(e.box + 1, kBoxes);
    } else if (outcome.misses >= kManyMisses) {
        e.box = std::max(e.box - 1, 1);
    }
    e.tries += 1;
    if (outcome.right) e.right += 1;
    e.seen = today;
    // The box must lie within 1 to kBoxes here, as it indexes the table; the clamps above and the
    // range check in FromJson keep it there.
    e.due = today + kBoxDays[e.box - 1];
}

// Leaves tries, right and seen alone, because an exam question is not counted as practice.
void PracticeBook::PutInFirstBox(ItemKey item, int64_t today) {
    ReviewEntry& e = _entries[item];
    e.box = 1;
    e.due = today;
}

namespace {

// A stored report's name among the counted ones: its time, grade and length, and which of the
// reports with those it is (two exams may end within one minute).
std::vector<std::string> ReportNames(const std::vector<ExamReportData>& reports) {
    std::vector<std::string> names;
    names.reserve(reports.size());
    std::map<std::string, int> seen;
    for (const ExamReportData& r : reports) {
        std::string base =
            r.examTime + "|" + std::to_string(r.grade) + "|" + std::to_string(r.exam.size());
        // Numbers equal reports in list order: the first gets "#0" and its twin "#1", so the names
        // depend on the order of the list.
        const int n = seen[base]++;
        names.push_back(base + "#" + std::to_string(n));
    }
    return names;
}

}  // namespace

int PracticeBook::CountExamMisses(const std::vector<ExamReportData>& reports, int64_t today) {
    const std::vector<std::string> names = ReportNames(reports);
    std::set<std::string> kept;
    int counted = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        if (!_exams.count(names[i])) {
            for (const ExamData& q : reports[i].exam) {
                // A result of 0 is a wrong answer. Questions without a letter have no item to file
                // and are passed over.
                if (q.result != 0 || !q.letter) continue;
                // Only a pitch question with a tone from 1 to 4 is filed under that tone; others
                // go under the letter itself, tone 0.
                const bool tone = q.examType == static_cast<int>(GameDefine::ExamType::pitch) &&
                                  q.pitch >= 1 && q.pitch <= 4;
                PutInFirstBox({q.letter->id, tone ? q.pitch : 0}, today);
                ++counted;
            }
        }
        // Names counted earlier are kept too, otherwise their misses would be filed again at the
        // next call. Names missing from the list drop out when the set is replaced below.
        kept.insert(names[i]);
    }
    // Only the newest ones are remembered when there are very many.
    if (kept.size() > kMaxExams) {
        kept.clear();
        // Takes the end of the list as the newest: with 1003 reports it starts at index 3. The
        // subtraction cannot wrap, since names is at least as long as kept was.
        for (size_t i = names.size() - kMaxExams; i < names.size(); ++i) kept.insert(names[i]);
    }
    _exams = std::move(kept);
    return counted;
}

// A change of day in either direction starts a new count. With 19 paid the call returns true and
// makes it 20; the next one that day returns false.
bool PracticeBook::TakeStar(int64_t today) {
    if (today != _starDay) {
        _starDay = today;
        _starsToday = 0;
    }
    if (_starsToday >= kDailyStars) return false;
    ++_starsToday;
    return true;
}

// The map and the set are walked in sorted order, so equal records give equal text.
std::string PracticeBook::ToJson() const {
    engine::JsonWriter w;
    w.Reserve(64 + _entries.size() * 72);
    w.BeginObject().Key("version").Int(kVersion);
    w.Key("items").BeginArray();
    for (const auto& [k, e] : _entries) {
        w.BeginObject()
            .Key("id")
            .Int(k.id)
            .Key("tone")
            .Int(k.tone)
            .Key("box")
            .Int(e.box)
            .Key("due")
            .Int(e.due)
            .Key("seen")
            .Int(e.seen)
            .Key("tries")
            .Int(e.tries)
            .Key("right")
            .Int(e.right)
            .EndObject();
    }
    w.EndArray();
    w.Key("exams").BeginArray();
    for (const std::string& name : _exams) w.String(name);
    w.EndArray();
    w.Key("stars").BeginObject().Key("day").Int(_starDay).Key("count").Int(_starsToday).EndObject();
    w.EndObject();
    return w.Take();
}

namespace {

using Json = nlohmann::json;

// An integer member within [lo, hi].
bool IntIn(const Json& o, const char* name, int64_t lo, int64_t hi, int64_t& out) {
    auto it = o.find(name);
    // A number written with a fraction, such as 3.0, is not an integer here and is refused.
    if (it == o.end() || !it->is_number_integer()) return false;
    out = it->get<int64_t>();
    return out >= lo && out <= hi;
}

// Days far outside any real date are not a day.
constexpr int64_t kDayLimit = 10'000'000;

}  // namespace

// Fills a local book and moves it into out only after the last check, so a failure halfway leaves
// the caller's record whole. Parsing runs without exceptions; bad syntax shows as a discarded
// value.
bool PracticeBook::FromJson(const std::string& text, PracticeBook& out, std::string& why) {
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "is not a JSON object";
        return false;
    }
    int64_t version = 0;
    if (!IntIn(doc, "version", INT32_MIN, INT32_MAX, version)) {
        why = "has no version";
        return false;
    }
    if (version != kVersion) {
        why = "is of version " + std::to_string(version) + ", not " + std::to_string(kVersion);
        return false;
    }
    PracticeBook book;
    auto items = doc.find("items");
    if (items == doc.end() || !items->is_array()) {
        why = "has no item list";
        return false;
    }
    if (items->size() > kMaxEntries) {
        why = "holds " + std::to_string(items->size()) + " items, more than " +
              std::to_string(kMaxEntries);
        return false;
    }
    for (size_t i = 0; i < items->size(); ++i) {
        const Json& o = (*items)[i];
        int64_t id, tone, box, due, seen, tries, right;
        // The order matters: tries is read before right because it is the upper limit for right.
        // An item with 4 tries and 5 right is refused.
        if (!o.is_object() || !IntIn(o, "id", INT32_MIN, INT32_MAX, id) ||
            !IntIn(o, "tone", 0, 4, tone) || !IntIn(o, "box", 1, kBoxes, box) ||
            !IntIn(o, "due", -kDayLimit, kDayLimit, due) ||
            !IntIn(o, "seen", -kDayLimit, kDayLimit, seen) ||
            !IntIn(o, "tries", 0, INT32_MAX, tries) || !IntIn(o, "right", 0, tries, right)) {
            why = "has a broken item " + std::to_string(i);
            return false;
        }
        ItemKey key{static_cast<int>(id), static_cast<int>(tone)};
        ReviewEntry e{static_cast<int>(box), due, seen, static_cast<int>(tries),
                      static_cast<int>(right)};
        if (!book._entries.emplace(key, e).second) {
            why = "holds letter " + std::to_string(id) + " in tone " + std::to_string(tone) +
                  " twice";
            return false;
        }
    }
    // The exam list and the star count may be absent and then stay empty, unlike the item list;
    // when present they must be well formed.
    auto exams = doc.find("exams");
    if (exams != doc.end()) {
        if (!exams->is_array() || exams->size() > kMaxExams) {
            why = "has a broken exam list";
            return false;
        }
        for (const Json& name : *exams) {
            if (!name.is_string()) {
                why = "has a broken exam list";
                return false;
            }
            book._exams.insert(name.get<std::string>());
        }
    }
    auto stars = doc.find("stars");
    if (stars != doc.end()) {
        int64_t day, count;
        if (!stars->is_object() || !IntIn(*stars, "day", -kDayLimit, kDayLimit, day) ||
            !IntIn(*stars, "count", 0, kDailyStars, count)) {
            why = "has a broken star count";
            return false;
        }
        book._starDay = day;
        book._starsToday = static_cast<int>(count);
    }
    out = std::move(book);
    return true;
}

// One pass over the candidates, returning an index into that list. An item in used is skipped for
// each kind that could ask it.
int PickNext(const PracticeBook& book, const std::vector<Candidate>& candidates,
             const std::set<ItemKey>& used, int64_t today, int forcedKind, int lastKind,
             const std::function<int(int)>& tieBreak) {
    // Lower is better: standing, a repeat of the last kind, how overdue, box.
    using Rank = std::tuple<int, int, int64_t, int>;
    int best = -1;
    Rank bestRank{};
    int ties = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (forcedKind >= 0 && c.kind != forcedKind) continue;
        if (used.count(c.item)) continue;
        const ReviewEntry* e = book.Find(c.item);
        Rank rank;
        const int repeat = c.kind == lastKind ? 1 : 0;
        if (!e) {
            rank = {static_cast<int>(Standing::fresh), repeat, 0, 0};
        } else if (e->due <= today) {
            // The smaller due day is the more overdue one: due 98 beats due 100. Repeat is
            // compared first, so an entry due on day 90 of the last kind loses to one due on day
            // 99 of another kind.
            rank = {static_cast<int>(Standing::due), repeat, e->due, e->box};
        } else {
            // Among resting items the one that comes due soonest wins.
            rank = {static_cast<int>(Standing::rest), repeat, e->due, e->box};
        }
        if (best < 0 || rank < bestRank) {
            best = static_cast<int>(i);
            bestRank = rank;
            ties = 1;
        } else if (rank == bestRank) {
            // Reservoir choice among equals: each of the n tied so far is kept with chance 1/n.
            ++ties;
            // Without a tieBreak the first of the equals in list order stays.
            if (tieBreak && tieBreak(ties) == 0) best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace practice
