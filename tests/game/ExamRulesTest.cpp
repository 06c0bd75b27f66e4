// Tests of the exam rules service: the combination rules, the same-type and other-type draws,
// the four option builders with one and with two finished types, and the finished types read
// from the save.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/exam/ExamAlphabetMgr.h"
#include "tests/game/ExamFixture.h"

namespace exam_test {
namespace {

// Checks how the exam rules component pairs letters and fills a question's options. SetUp boots a
// world and adds the component; the builder tests then write finished types with Finish, seed
// engine::Random and look at the order, type, id, tone and shift of the returned letters. Finish
// has to run before a builder, because the finished types decide whether wrong options come from
// the question's own type or from another. The loops over seeds cover many draws, and a failure
// repeats with the same seed.
class ExamRulesTest : public ExamWorld {
  protected:
    void SetUp() override {
        // A boot that fails here ends SetUp, and gtest then skips the test body, so no test goes
        // on with a null rules_.
        ASSERT_NO_FATAL_FAILURE(Boot(nullptr));
        rules_ = GameObject::Create("rules")->AddComponent<ExamAlphabetMgr>();
        // Instance is expected only after one frame has run with the component in the world.
        Frames(1);
        ASSERT_EQ(ExamAlphabetMgr::Instance.get(), rules_);
    }
    LetterPtr First(LetterType t) const {
        return catalogue_->GetLetter(t, catalogue_->GetAllTypeFirstID(t));
    }
    ExamAlphabetMgr* rules_ = nullptr;
};

// The four builders under one signature: (question, max, error); the tone builder asks tone 3.
struct Builder {
    const char* name;
    std::function<std::vector<LetterPtr>(ExamAlphabetMgr&, const Letter&, int, int)> build;
};
const Builder kBuilders[] = {
    {"letterSelfAll",
     [](ExamAlphabetMgr& r, const Letter& l, int m, int e) { return r.letterSelfAll(l, m, e); }},
    {"letterSelfPith", [](ExamAlphabetMgr& r, const Letter& l, int m,
                          int e) { return r.letterSelfPith(l, 3, m, e); }},
    {"letterWriteAll",
     [](ExamAlphabetMgr& r, const Letter& l, int m, int e) { return r.letterWriteAll(l, m, e); }},
    {"GetTypeLetter",
     [](ExamAlphabetMgr& r, const Letter& l, int m, int e) { return r.GetTypeLetter(l, m, e); }},
};

TEST_F(ExamRulesTest, CombinationRulesTestEachTypeByItself) {
    struct Case {
        LetterType a, b;
        bool combine;
    };
    // 声母 and 前鼻韵母 appear in both orders, so the answer for that pair must not depend on which tile
    // comes first. 声母 combines even with itself, 整体认读音节 does not.
    const Case cases[] = {
        {LetterType::声母, LetterType::整体认读音节, false},
        {LetterType::前鼻韵母, LetterType::声母, true},
        {LetterType::声母, LetterType::前鼻韵母, true},
        {LetterType::声母, LetterType::声母, true},
        {LetterType::单韵母, LetterType::复韵母, false},
        {LetterType::整体认读音节, LetterType::整体认读音节, false},
        {LetterType::后鼻韵母, LetterType::声母, true},
    };
    EXPECT_EQ(rules_->_ruleList.size(), 4u);
    for (const Case& c : cases) {
        EXPECT_EQ(rules_->CheckLetter(c.a, c.b), c.combine)
            << GameDefine::ToName(c.a) << " + " << GameDefine::ToName(c.b);
    }
    // Through two tiles, as the tiles ask it.
    Alphabet* b = catalogue_->GetAlphabet(GameObject::Create("t1"), First(LetterType::声母), false,
                                          1, nullptr);
    Alphabet* an = catalogue_->GetAlphabet(GameObject::Create("t2"), First(LetterType::前鼻韵母),
                                           false, 1, nullptr);
    Alphabet* zhi = catalogue_->GetAlphabet(GameObject::Create("t3"),
                                            First(LetterType::整体认读音节), false, 1, nullptr);
    EXPECT_TRUE(rules_->CheckLetter(an, b));
    EXPECT_FALSE(rules_->CheckLetter(b, zhi));
    // A missing second tile counts as no match and must not be dereferenced.
    EXPECT_FALSE(rules_->CheckLetter(b, nullptr));
}

TEST_F(ExamRulesTest, TheSameTypeStepWrapsToTheTypesFirstIds) {
    struct Case {
        int index, expected;
    };
    // The upper bound 29 lies one past the last id, so 28 stays. From there on the span 29 - 23 =
    // 6 is taken off: 29 gives 23 and 30 gives 24.
    for (Case c : {Case{28, 28}, Case{29, 23}, Case{30, 24}}) {
        EXPECT_EQ(ExamAlphabetMgr::WrapIndex(c.index, 23, 29), c.expected) << c.index;
    }
}

TEST_F(ExamRulesTest, WithOneFinishedTypeWrongOptionsAreOtherLettersOfTheOwnType) {
    // With a single finished type there is no other type to draw from, so wrong options must fall
    // back to the question's own.
    Finish({{"单韵母", 0}});
    for (const Builder& b : kBuilders) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            engine::Random::Seed(seed);
            for (const auto& [id, q] : *catalogue_->GetLetterDic(LetterType::单韵母)) {
                // Runs through 1 to 4: seed 3 gives 4 and seed 4 gives 1. With five options at
                // least one right one is left.
                const int error = static_cast<int>(seed % 4) + 1;
                std::vector<LetterPtr> options = b.build(*rules_, *q, 5, error);
                ASSERT_EQ(options.size(), 5u) << b.name;
                std::set<int> wrongIds;
                for (int k = 0; k < 5; ++k) {
                    const Letter& o = *options[static_cast<size_t>(k)];
                    SCOPED_TRACE(std::string(b.name) + " slot " + std::to_string(k));
                    // Wrong options fill the front slots and right ones the rest: two wrong of
                    // five gives 0, 0, 1, 1, 1.
                    EXPECT_EQ(o.isAnswer, k < error ? 0 : 1);
                    EXPECT_EQ(o.letterType, LetterType::单韵母);
                    if (k < error) {
                        // Six simple finals: four wrong ones always fit beside the question.
                        EXPECT_NE(o.id, q->id);
                        EXPECT_TRUE(wrongIds.insert(o.id).second) << "drawn twice: " << o.id;
                    }
                }
            }
        }
    }
}

TEST_F(ExamRulesTest, BuildersMarkTonesAndShiftsAsTheirQuestionsNeed) {
    Finish({{"单韵母", 80}, {"声母", 0}});
    const LetterPtr q = catalogue_->GetLetter(33);  // e
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        engine::Random::Seed(seed);
        for (const LetterPtr& o : rules_->letterSelfPith(*q, 3, 5, 3)) {
            if (o->isAnswer == 1) {
                EXPECT_EQ(o->id, q->id);
                EXPECT_EQ(o->pitch, 3);
            } else {
                // letterSelfPith gives wrong options a real tone, 1 to 4, and never 0.
                EXPECT_GE(o->pitch, 1);
                EXPECT_LE(o->pitch, 4);
            }
        }
        for (const LetterPtr& o : rules_->letterWriteAll(*q, 5, 2)) {
            if (o->isAnswer == 1) {
                EXPECT_EQ(o->offsetIndex, 0);
                EXPECT_EQ(o->id, q->id);
            } else {
                EXPECT_GE(o->offsetIndex, 1);
                // Shifted pictures are counted from 1, which keeps 0 free to mean no shift. A
                // letter of two pictures allows 1 or 2.
                EXPECT_LE(o->offsetIndex, static_cast<int>(o->sprite.size()));
                EXPECT_TRUE(o->offsetPos == 1 || o->offsetPos == -1);
            }
        }
        for (const LetterPtr& o : rules_->letterSelfAll(*q, 5, 4)) {
            if (o->isAnswer == 1) {
                EXPECT_EQ(o->pitch, 0);  // the question's own tone
            }
            // Unlike in letterSelfPith, a wrong option here may keep tone 0.
            EXPECT_GE(o->pitch, 0);
            EXPECT_LE(o->pitch, 4);
        }
        // Right options of a type question are other letters of the question's type.
        for (const LetterPtr& o : rules_->GetTypeLetter(*q, 5, 2)) {
            if (o->isAnswer == 1) {
                EXPECT_EQ(o->letterType, LetterType::单韵母);
                EXPECT_NE(o->id, q->id);
            }
        }
    }
}

TEST_F(ExamRulesTest, WithTwoFinishedTypesWrongOptionsComeFromTheOtherType) {
    Finish({{"单韵母", 80}, {"声母", 0}});
    struct Case {
        int question;
        LetterType other;
    };
    // Letter 31 is a 单韵母 and letter 5 a 声母, so each finished type serves once as the other one.
    for (Case c : {Case{31, LetterType::声母}, Case{5, LetterType::单韵母}}) {
        const LetterPtr q = catalogue_->GetLetter(c.question);
        for (const Builder& b : kBuilders) {
            for (uint64_t seed = 1; seed <= 30; ++seed) {
                engine::Random::Seed(seed);
                std::vector<LetterPtr> options = b.build(*rules_, *q, 5, 4);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(options[static_cast<size_t>(k)]->letterType, c.other)
                        << b.name << " question " << c.question;
                }
            }
        }
    }
}

TEST_F(ExamRulesTest, EmptyAndAllWrongOptionCounts) {
    Finish({{"单韵母", 0}});
    const LetterPtr q = catalogue_->GetLetter(31);
    for (const Builder& b : kBuilders) {
        // A maximum of zero or less gives an empty list, whatever the wrong count.
        EXPECT_TRUE(b.build(*rules_, *q, 0, 2).empty()) << b.name;
        EXPECT_TRUE(b.build(*rules_, *q, -3, 0).empty()) << b.name;
        // A wrong count equal to the maximum or above it is held to the maximum: 7 wrong of 5
        // still gives five options, with no right one.
        for (int error : {5, 7}) {
            std::vector<LetterPtr> options = b.build(*rules_, *q, 5, error);
            ASSERT_EQ(options.size(), 5u);
            for (const LetterPtr& o : options) EXPECT_EQ(o->isAnswer, 0) << b.name;
        }
    }
}

TEST_F(ExamRulesTest, ATypeWithNoLetterLeftGivesACopyOfTheQuestionLetter) {
    Finish({{"单韵母", 0}});
    const LetterPtr q = catalogue_->GetLetter(33);
    // Takes each letter of the type except the question itself, so a draw that avoids both has
    // nothing left to choose.
    std::vector<LetterPtr> listed;
    for (const auto& [id, l] : *catalogue_->GetLetterDic(LetterType::单韵母)) {
        if (id != q->id) listed.push_back(l);
    }
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        engine::Random::Seed(seed);
        for (LetterPtr got :
             {rules_->GetSameTypeLetter(*q, listed), rules_->GetOtherTypeLetter(*q, listed)}) {
            ASSERT_TRUE(got);
            EXPECT_EQ(got->id, q->id);
            EXPECT_NE(got, q);  // a copy, not the letter itself
        }
    }
}

TEST_F(ExamRulesTest, AFinishedTypeKeyThatNamesNoTypeIsSkippedWithOneLine) {
    Finish({{"单韵母", 70}, {"拼音", 0}, {"声母", 0}});
    // Three calls but one logged line below: the bad key must be reported once, not on each read.
    // The order of the two good keys is kept too.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rules_->FinishedTypes(),
                  (std::vector<LetterType>{LetterType::单韵母, LetterType::声母}));
    }
    EXPECT_EQ(LoggedCount("\"拼音\" is not a letter type"), 1);
    // Wrong options still come from the one other real type.
    engine::Random::Seed(3);
    // Each pass builds a new list and reads its slot k, so the four slots come from four separate
    // draws.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rules_->letterSelfAll(*catalogue_->GetLetter(31), 5, 4)[static_cast<size_t>(k)]
                      ->letterType,
                  LetterType::声母);
    }
}

}  // namespace
}  // namespace exam_test
