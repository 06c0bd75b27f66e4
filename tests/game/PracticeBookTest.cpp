// The practice record on a fake clock: boxes over 30 days, the order a round asks in, exam
// misses counted once, the daily star cap, and the stored text read back or refused.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/content/GameDefine.h"
#include "game/save/ExamReportData.h"
#include "game/save/PracticeBook.h"
#include "game/save/PracticeStore.h"
#include "tests/game/GameWorld.h"

namespace {

using practice::Candidate;
using practice::ItemKey;
using practice::PracticeBook;
using practice::Standing;

// Noon of a day, so that a change of summer time never moves a day.
std::time_t Noon(int day) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5 + day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class FakeClock : public ::testing::Test {
  protected:
    void SetUp() override {
        practice::Now = [this] { return Noon(day_); };
    }
    void TearDown() override {
        practice::Now = [] { return std::time(nullptr); };
    }
    void SetDay(int d) { day_ = d; }
    int64_t today() const { return practice::Today(); }
    int day_ = 0;
};

int FirstTie(int) {
    return 1;  // keeps the first of equals
}

// The items a round of n would ask today, in order (one kind).
std::vector<ItemKey> Round(const PracticeBook& book, const std::vector<ItemKey>& items,
                           int64_t today, int n) {
    std::vector<Candidate> candidates;
    for (const ItemKey& i : items) candidates.push_back({i, 0});
    std::set<ItemKey> used;
    std::vector<ItemKey> out;
    for (int q = 0; q < n; ++q) {
        int pick = practice::PickNext(book, candidates, used, today, -1, -1, FirstTie);
        if (pick < 0) break;
        used.insert(candidates[pick].item);
        out.push_back(candidates[pick].item);
    }
    return out;
}

ExamReportData Report(const std::string& time, std::vector<std::pair<int, int>> wrong,
                      int rights = 0) {
    ExamReportData r;
    r.examTime = time;
    for (auto [id, tone] : wrong) {
        ExamData q;
        q.examType =
            static_cast<int>(tone ? GameDefine::ExamType::pitch : GameDefine::ExamType::letter);
        q.letter = std::make_shared<Letter>();
        q.letter->id = id;
        q.pitch = tone;
        q.result = 0;
        r.exam.push_back(q);
    }
    for (int i = 0; i < rights; ++i) {
        ExamData q;
        q.letter = std::make_shared<Letter>();
        q.letter->id = 99;
        q.result = 1;
        r.exam.push_back(q);
    }
    r.grade = rights * 10;
    return r;
}

// A child who practises every day for 30 days, asked only what is due: an item always right
// comes back after 0, 1, 3, 7 and 14 days; one missed on day 4 starts again from box 1; an exam
// miss on day 9 brings a settled letter back the same day.
TEST_F(FakeClock, ThirtyDaysOfRoundsFollowTheBoxes) {
    const ItemKey a{31, 0}, b{32, 0}, c{33, 2};
    const std::vector<ItemKey> items{a, b, c};
    PracticeBook book;
    std::map<int, std::vector<ItemKey>> asked;  // day -> items asked that day
    for (int d = 0; d < 30; ++d) {
        SetDay(d);
        if (d == 9) {
            EXPECT_EQ(book.CountExamMisses({Report("2026/01/14 10:00", {{31, 0}})}, today()), 1);
        }
        for (const ItemKey& item : Round(book, items, today(), 5)) {
            if (book.StandingOf(item, today()) == Standing::rest) continue;  // only what is due
            asked[d].push_back(item);
            const bool right = !(item == b && d == 4);
            book.Record(item, {right, 0}, today());
        }
    }
    auto days = [&](ItemKey item) {
        std::vector<int> out;
        for (auto& [d, list] : asked) {
            for (const ItemKey& i : list) {
                if (i == item) out.push_back(d);
            }
        }
        return out;
    };
    // a: new on day 0 (to box 2), day 1 (3), day 4 (4), the exam miss on day 9 (box 1, then 2),
    // day 10 (3), day 13 (4), day 20 (5).
    EXPECT_EQ(days(a), (std::vector<int>{0, 1, 4, 9, 10, 13, 20}));
    // b: wrong on day 4 (box 1, due the same day: asked again on day 5), then up again.
    EXPECT_EQ(days(b), (std::vector<int>{0, 1, 4, 5, 6, 9, 16}));
    // c: always right: 0, 1, 4, 11, 25.
    EXPECT_EQ(days(c), (std::vector<int>{0, 1, 4, 11, 25}));
    EXPECT_EQ(book.Find(c)->box, 5);
    EXPECT_EQ(book.Find(c)->tries, 5);
    EXPECT_EQ(book.Find(b)->tries - book.Find(b)->right, 1);
    EXPECT_EQ(book.Find(a)->box, 5);
}

TEST_F(FakeClock, ARoundAsksDueItemsFirstThenNewOnesThenTheRest) {
    PracticeBook book;
    SetDay(0);
    const ItemKey late{1, 0}, lateLowBox{2, 0}, dueToday{3, 0}, fresh{4, 0}, restSoon{5, 0},
        restLater{6, 0};
    book.Record(late, {true, 0}, today());         // box 2, due day 1
    book.Record(lateLowBox, {false, 0}, today());  // box 1, due day 0
    book.Record(restLater, {true, 0}, today());
    book.Record(restLater, {true, 0}, today());  // box 3, due day 3
    SetDay(1);
    book.Record(dueToday, {true, 0}, today());   // box 2, due day 2
    book.Record(restSoon, {false, 0}, today());  // box 1, due day 1 ...
    book.Record(restSoon, {true, 0}, today());   // ... box 2, due day 2
    SetDay(2);
    // Due: lateLowBox (since day 0), late (since day 1), dueToday and restSoon (day 2).
    // restLater is due only on day 3; fresh was never practised.
    const std::vector<ItemKey> order =
        Round(book, {fresh, restLater, restSoon, dueToday, late, lateLowBox}, today(), 6);
    EXPECT_EQ(order,
              (std::vector<ItemKey>{lateLowBox, late, restSoon, dueToday, fresh, restLater}));
}

TEST(PracticePick, PrefersAnotherKindWithinOneStandingAndHonoursAForcedKind) {
    PracticeBook book;
    const std::vector<Candidate> candidates{{{1, 0}, 0}, {{2, 0}, 0}, {{3, 1}, 1}};
    const std::set<ItemKey> none;
    EXPECT_EQ(practice::PickNext(book, candidates, none, 0, -1, 0, FirstTie), 2);
    EXPECT_EQ(practice::PickNext(book, candidates, none, 0, -1, 1, FirstTie), 0);
    EXPECT_EQ(practice::PickNext(book, candidates, none, 0, 0, 0, FirstTie), 0);
    EXPECT_EQ(practice::PickNext(book, candidates, {{1, 0}, {2, 0}}, 0, 0, -1, FirstTie), -1);
    // A due item of the last kind still comes before a fresh one of another.
    book.Record({1, 0}, {false, 0}, 0);
    EXPECT_EQ(practice::PickNext(book, candidates, none, 0, -1, 0, FirstTie), 0);
}

TEST(PracticeRecord, AnswersMoveTheBoxes) {
    struct Case {
        int box;
        practice::Outcome outcome;
        int expected;
    };
    const Case cases[] = {
        {1, {true, 0}, 2},  {4, {true, 0}, 5},  {5, {true, 0}, 5},  // clean: up one
        {3, {true, 1}, 3},  {3, {true, 2}, 3},                      // a slip or two: stays
        {3, {true, 3}, 2},  {1, {true, 5}, 1},                      // many slips: down one
        {5, {false, 0}, 1}, {2, {false, 4}, 1},                     // wrong: box 1
    };
    for (const Case& c : cases) {
        PracticeBook book;
        book.Record({7, 0}, {false, 0}, 0);
        for (int i = 1; i < c.box; ++i) book.Record({7, 0}, {true, 0}, 0);
        ASSERT_NE(book.Find({7, 0}), nullptr);
        ASSERT_EQ(book.Find({7, 0})->box, c.box);
        book.Record({7, 0}, c.outcome, 10);
        const practice::ReviewEntry* e = book.Find({7, 0});
        EXPECT_EQ(e->box, c.expected) << c.box << " " << c.outcome.right << c.outcome.misses;
        EXPECT_EQ(e->due, 10 + practice::kBoxDays[c.expected - 1]);
    }
}

TEST(PracticeRecord, EachStoredExamQuestionCountsOnce) {
    PracticeBook book;
    for (int i = 0; i < 3; ++i) book.Record({31, 0}, {true, 0}, 0);
    ASSERT_EQ(book.Find({31, 0})->box, 4);
    std::vector<ExamReportData> reports{Report("2026/01/01 10:00", {{31, 0}, {41, 3}}, 8)};
    EXPECT_EQ(book.CountExamMisses(reports, 5), 2);
    EXPECT_EQ(book.Find({31, 0})->box, 1);
    EXPECT_EQ(book.Find({31, 0})->due, 5);
    EXPECT_EQ(book.Find({41, 3})->box, 1);  // a tone question: the final in that tone
    EXPECT_EQ(book.Find({41, 0}), nullptr);
    EXPECT_EQ(book.Find({99, 0}), nullptr);  // answered right
    // Opened again: nothing new. Climbed back up, it stays up.
    book.Record({31, 0}, {true, 0}, 5);
    EXPECT_EQ(book.CountExamMisses(reports, 6), 0);
    EXPECT_EQ(book.Find({31, 0})->box, 2);
    // A second exam ending in the same minute with the same grade is another exam.
    reports.push_back(Report("2026/01/01 10:00", {{31, 0}, {41, 3}}, 8));
    EXPECT_EQ(book.CountExamMisses(reports, 6), 2);
    EXPECT_EQ(book.examsCounted(), 2u);
    // Reports no longer stored are forgotten.
    EXPECT_EQ(book.CountExamMisses({}, 7), 0);
    EXPECT_EQ(book.examsCounted(), 0u);
}

TEST(PracticeRecord, StarsStopAtTwentyADayAndStartAgainTheNextDay) {
    PracticeBook book;
    int paid = 0;
    for (int i = 0; i < 30; ++i) paid += book.TakeStar(100);
    EXPECT_EQ(paid, practice::kDailyStars);
    EXPECT_EQ(book.starsToday(100), 20);
    EXPECT_EQ(book.starsToday(101), 0);
    EXPECT_TRUE(book.TakeStar(101));
    // The count is part of the stored record: a restart does not refill the day.
    PracticeBook read;
    std::string why;
    ASSERT_TRUE(PracticeBook::FromJson(book.ToJson(), read, why)) << why;
    EXPECT_EQ(read.starsToday(101), 1);
}

TEST(PracticeRecord, TheStoredTextReadsBackAsItWasWritten) {
    PracticeBook book;
    book.Record({31, 0}, {true, 0}, 20000);
    book.Record({41, 3}, {false, 0}, 20001);
    book.CountExamMisses({Report("2026/01/01 10:00", {{51, 0}})}, 20002);
    book.TakeStar(20002);
    PracticeBook read;
    std::string why;
    ASSERT_TRUE(PracticeBook::FromJson(book.ToJson(), read, why)) << why;
    EXPECT_EQ(read.ToJson(), book.ToJson());
    EXPECT_EQ(read.entries().size(), 3u);
    EXPECT_EQ(read.Find({41, 3})->tries, 1);
    EXPECT_EQ(read.examsCounted(), 1u);
}

TEST(PracticeRecord, TextsThatAreNoRecordAreRefused) {
    const std::string item = R"({"id":31,"tone":0,"box":2,"due":1,"seen":0,"tries":1,"right":1})";
    std::string many = R"({"version":1,"items":[)";
    for (size_t i = 0; i <= practice::kMaxEntries; ++i) {
        many += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
                R"(,"tone":0,"box":1,"due":0,"seen":0,"tries":0,"right":0})";
    }
    many += "]}";
    const std::pair<std::string, std::string> cases[] = {
        {"", "is not a JSON object"},
        {"[1]", "is not a JSON object"},
        {R"({"items":[]})", "has no version"},
        {R"({"version":2,"items":[]})", "is of version 2, not 1"},
        {R"({"version":1})", "has no item list"},
        {R"({"version":1,"items":[)" + item + "," + item + "]}", "holds letter 31 in tone 0 twice"},
        {R"({"version":1,"items":[{"id":31,"tone":5,"box":2,"due":1,"seen":0,"tries":1,"right":1}]})",
         "has a broken item 0"},
        {R"({"version":1,"items":[{"id":31,"tone":0,"box":6,"due":1,"seen":0,"tries":1,"right":1}]})",
         "has a broken item 0"},
        {R"({"version":1,"items":[{"id":31,"tone":0,"box":2,"due":1,"seen":0,"tries":1,"right":2}]})",
         "has a broken item 0"},
        {R"({"version":1,"items":[{"id":"31","tone":0,"box":2,"due":1,"seen":0,"tries":1,"right":1}]})",
         "has a broken item 0"},
        {R"({"version":1,"items":[],"stars":{"day":1,"count":21}})", "has a broken star count"},
        {R"({"version":1,"items":[],"exams":[3]})", "has a broken exam list"},
        {many, "holds 2001 items, more than 2000"},
    };
    for (const auto& [text, reason] : cases) {
        PracticeBook out;
        out.Record({1, 0}, {true, 0}, 0);
        std::string why;
        EXPECT_FALSE(PracticeBook::FromJson(text, out, why)) << text.substr(0, 80);
        EXPECT_EQ(why, reason) << text.substr(0, 80);
        EXPECT_EQ(out.entries().size(), 1u);  // untouched
    }
}

class PracticeStoreTest : public game_test::GameWorld {};

TEST_F(PracticeStoreTest, AnUnreadableValueIsKeptAsideOnceAndPracticeStartsAfresh) {
    OpenScratchSave("practice-store");
    std::vector<std::string> lines;
    Listen([&](std::string_view kind, std::string_view text) {
        if (kind == "log") lines.emplace_back(text);
    });
    engine::PlayerPrefs::SetString("pinyin0", "the progress, left alone");
    engine::PlayerPrefs::SetString(practice::kStoreKey, R"({"version":7})");
    const PracticeBook first = practice::LoadBook();
    EXPECT_TRUE(first.entries().empty());
    EXPECT_EQ(engine::PlayerPrefs::GetString(practice::kAsideKey), R"({"version":7})");
    const PracticeBook second = practice::LoadBook();
    EXPECT_TRUE(second.entries().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "practice: the stored record \"practice.v1\" is of version 7, not 1; it is kept as "
              "\"practice.v1.unreadable\" and practice starts afresh");
    EXPECT_EQ(engine::PlayerPrefs::GetString("pinyin0"), "the progress, left alone");
    // What is saved now reads back after a restart of the store.
    PracticeBook book;
    book.Record({31, 2}, {true, 0}, 3);
    practice::SaveBook(book);
    OpenPrefs(scratch());
    EXPECT_EQ(practice::LoadBook().ToJson(), book.ToJson());
    EXPECT_EQ(engine::PlayerPrefs::GetString(practice::kAsideKey), R"({"version":7})");
}

}  // namespace
