// Tests of the learning progress rules over the shipped content and a new save: the open
// letter, lesson counts, finished types and the exam between types.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/content/AlphabetManeger.h"
#include "game/save/DataManager.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;
using GameDefine::LetterType;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// Each test starts from a new scratch save and the shipped letter catalogue. Lessons go in through
// LearnLetter or finished types are written straight into the save, then the catalogue's answers
// and the stored lists are compared with exact values. The helpers sweep the whole catalogue, so a
// letter that opens or asks for an exam out of turn fails a test even when the expected one is
// right.
class ProgressTest : public game_test::GameWorld {
  protected:
    // The save folder is opened before the engine starts, and the assets are set before the
    // catalogue component is created. One engine step then runs before the checks. Data()
    // dereferences DataManager::Instance, so the fixture stops here if it is not set.
    void SetUp() override {
        OpenScratchSave("progress-test-prefs");
        StartEngine();
        UseAssets(fs::path(PP_SOURCE_DIR) / "assets");
        GameObject* services = GameObject::Create("services");
        GameObject::Create("DataManager", services)->AddComponent<DataManager>();
        cat_ = GameObject::Create("AlphabetManeger", services)->AddComponent<AlphabetManeger>();
        engine::Engine::Step(kFrame);
        ASSERT_TRUE(DataManager::Instance);
        ASSERT_EQ(cat_->letterDic_2.size(), 6u);
    }

    AllGameData& Data() { return DataManager::Instance->MainData; }
    LetterPtr L(int id) { return cat_->GetLetter(id); }
    // The id must be in the catalogue, since the result of the lookup is dereferenced unchecked.
    void Learn(int id) { cat_->LearnLetter(*L(id)); }

    // Every letter of the catalogue, in type order.
    std::vector<LetterPtr> All() {
        std::vector<LetterPtr> all;
        for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
            for (auto& [id, letter] : *cat_->GetLetterDic(static_cast<LetterType>(t))) {
                all.push_back(letter);
            }
        }
        return all;
    }
    // The ids whose state is 0 (open).
    std::vector<int> Open() {
        std::vector<int> open;
        for (auto& l : All()) {
            if (cat_->JudgeLetterTime(*l) == 0) open.push_back(l->id);
        }
        return open;
    }
    // The ids that wait for an exam; at most one is expected at a time, the first letter of the
    // next type.
    std::vector<int> NeedingExam() {
        std::vector<int> ids;
        for (auto& l : All()) {
            if (cat_->NeedToExam(*l)) ids.push_back(l->id);
        }
        return ids;
    }
    // Names and values sit in two parallel lists. A name without a value gets -99, so lists of
    // unequal length show up as a failed comparison instead of a read past the end.
    std::vector<std::pair<std::string, int>> TypePairs() {
        std::vector<std::pair<std::string, int>> pairs;
        auto names = Data().AlphabetLearnType.StringList();
        auto values = Data().AlphabetLearnType.IntList();
        for (size_t i = 0; i < names.size(); ++i) {
            pairs.emplace_back(names[i], i < values.size() ? values[i] : -99);
        }
        return pairs;
    }
    // Starts at -1, which no lesson count equals, so a lookup that writes nothing is not mistaken
    // for a count.
    int Count(int id) {
        int32_t n = -1;
        Data().AlphabetLearn.GetIntListByName(std::to_string(id), n);
        return n;
    }

    AlphabetManeger* cat_ = nullptr;
};

TEST_F(ProgressTest, NewSaveOpensOnlyTheFirstSimpleFinal) {
    EXPECT_EQ(cat_->NotLearnType(), LetterType::单韵母);
    EXPECT_EQ(cat_->GetFirstTypeLetter(), 31);
    EXPECT_EQ(cat_->StartLearnLetterId(), 31);
    for (auto& l : All()) {
        // JudgeLetterTime gives -1 for a locked letter, 0 for the open one and the number of
        // lessons once learned.
        EXPECT_EQ(cat_->JudgeLetterTime(*l), l->id == 31 ? 0 : -1) << l->id;
    }
    EXPECT_TRUE(NeedingExam().empty());
}

// Covers the step between types: the pair for 单韵母 appears only with its last letter, 36, and not
// during 31 to 35.
TEST_F(ProgressTest, FirstTypeIntoTheSecondBehindAnExam) {
    for (int id = 31; id <= 35; ++id) {
        ASSERT_EQ(Open(), std::vector<int>{id});
        Learn(id);
        EXPECT_EQ(cat_->JudgeLetterTime(*L(id)), 1);
        EXPECT_EQ(Data().LastLearnLetter.DataInt(), id);
        EXPECT_TRUE(TypePairs().empty()) << id;
    }
    ASSERT_EQ(Open(), std::vector<int>{36});
    EXPECT_TRUE(NeedingExam().empty());

    Learn(36);
    using Pairs = std::vector<std::pair<std::string, int>>;
    // The value 0 marks a finished type whose exam is not passed yet. Letter 1 is already open at
    // this point, but NeedToExam holds for it.
    EXPECT_EQ(TypePairs(), (Pairs{{"单韵母", 0}}));
    EXPECT_EQ(cat_->NotLearnType(), LetterType::声母);
    EXPECT_EQ(Open(), std::vector<int>{1});
    EXPECT_EQ(NeedingExam(), std::vector<int>{1});

    // A passed exam of 单韵母 lifts the wait; the open letter stays the same.
    Data().AlphabetLearnType.SetKeyValue("单韵母", 75);
    EXPECT_TRUE(NeedingExam().empty());
    EXPECT_EQ(Open(), std::vector<int>{1});

    Learn(1);
    EXPECT_EQ(Open(), std::vector<int>{2});
    for (int id = 3; id <= 23; ++id) EXPECT_EQ(cat_->JudgeLetterTime(*L(id)), -1) << id;
    for (int id = 31; id <= 36; ++id) EXPECT_EQ(cat_->JudgeLetterTime(*L(id)), 1) << id;
}

TEST_F(ProgressTest, RepeatedLessonsOnlyRaiseTheCount) {
    Learn(31);
    Learn(32);
    Learn(33);
    Learn(31);
    Learn(31);
    EXPECT_EQ(Count(31), 3);
    EXPECT_EQ(Count(32), 1);
    EXPECT_EQ(Data().AlphabetLearn.StringList(), (std::vector<std::string>{"31", "32", "33"}));
    // The last learned letter stays 33 although 31 was repeated after it, so going back to an old
    // lesson does not move the open letter from 34.
    EXPECT_EQ(Data().LastLearnLetter.DataInt(), 33);
    EXPECT_EQ(Open(), std::vector<int>{34});
    EXPECT_EQ(cat_->JudgeLetterTime(*L(31)), 3);

    Learn(34);
    Learn(35);
    Learn(36);
    // Repeating the letter that finished the type must not add a second pair for it.
    Learn(36);
    EXPECT_EQ(Count(36), 2);
    EXPECT_EQ(TypePairs().size(), 1u);
    EXPECT_EQ(Open(), std::vector<int>{1});
}

// The letters are built by hand to control their pictures: the first adds "1", the second only
// "4", and the third, with both in reverse order, nothing.
TEST_F(ProgressTest, PictureNumbersAreStoredOnceInOrderCollected) {
    Letter a;
    a.id = 31;
    a.sprite = {"1"};
    Letter ai;
    ai.id = 41;
    ai.sprite = {"1", "4"};
    Letter ia;
    ia.id = 44;
    ia.sprite = {"4", "1"};
    cat_->LearnLetter(a);
    cat_->LearnLetter(ai);
    cat_->LearnLetter(ia);
    cat_->LearnLetter(ai);
    EXPECT_EQ(Data().LetterSprite.StringList(), (std::vector<std::string>{"1", "4"}));
}

TEST_F(ProgressTest, WalkThroughEveryTypeUntilNothingIsOpen) {
    std::vector<int> learned;
    std::vector<int> examsAsked;
    // The catalogue walk takes 63 lessons, so 200 steps leave room to spare and still end the loop
    // if a letter never stops being open.
    for (int step = 0; step < 200; ++step) {
        std::vector<int> open = Open();
        if (open.empty()) break;
        ASSERT_EQ(open.size(), 1u);
        int id = open[0];
        if (cat_->NeedToExam(*L(id))) {
            examsAsked.push_back(id);
            auto names = Data().AlphabetLearnType.StringList();
            // The exam waited for is that of the last finished type, hence names.back(). The score
            // runs from 60 to 100: letter 1 comes at step 6 and gets 66, letter 61 at step 43 gets
            // 62.
            Data().AlphabetLearnType.SetKeyValue(names.back(), 60 + step % 41);
            ASSERT_FALSE(cat_->NeedToExam(*L(id)));
        }
        Learn(id);
        learned.push_back(id);
    }
    std::vector<int> order;
    for (auto [first, last] : std::vector<std::pair<int, int>>{
             {31, 36}, {1, 23}, {41, 49}, {51, 55}, {61, 64}, {71, 86}}) {
        for (int id = first; id <= last; ++id) order.push_back(id);
    }
    EXPECT_EQ(learned, order);
    // One exam before the first letter of each type but the first. The last type asks for none, as
    // no letter follows it.
    EXPECT_EQ(examsAsked, (std::vector<int>{1, 41, 51, 61, 71}));

    std::vector<std::string> names = Data().AlphabetLearnType.StringList();
    EXPECT_EQ(names, (std::vector<std::string>{"单韵母", "声母", "复韵母", "前鼻韵母", "后鼻韵母",
                                               "整体认读音节"}));
    // With every type finished both calls fall back to the first type and letter 31, though 31 is
    // learned. Their results alone do not mean that a letter is open.
    EXPECT_EQ(cat_->NotLearnType(), LetterType::单韵母);
    EXPECT_EQ(cat_->GetFirstTypeLetter(), 31);
    for (auto& l : All()) EXPECT_EQ(cat_->JudgeLetterTime(*l), 1) << l->id;
    EXPECT_TRUE(NeedingExam().empty());

    // Learning again never reopens anything.
    Learn(31);
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(Count(31), 2);
}

// Writes the finished types directly, with no letter learned. The last case shows that only the
// latest pair counts: 单韵母 at 0 holds nothing back once 声母 has 90.
TEST_F(ProgressTest, ExamWaitFollowsTheLastFinishedType) {
    struct Case {
        std::vector<std::pair<std::string, int>> pairs;
        int firstOpen;
        bool needsExam;
    };
    std::vector<Case> cases = {
        {{{"单韵母", 0}}, 1, true},
        {{{"单韵母", 75}}, 1, false},
        {{{"单韵母", 75}, {"声母", 0}}, 41, true},
        {{{"单韵母", 0}, {"声母", 90}}, 41, false},
    };
    for (auto& c : cases) {
        // Both lists are cleared, or pairs of the previous case would mix with the new ones.
        Data().AlphabetLearnType.StringListClear();
        Data().AlphabetLearnType.IntListClear();
        for (auto& [name, value] : c.pairs) Data().AlphabetLearnType.AddKeyValue(name, value);
        EXPECT_EQ(cat_->GetFirstTypeLetter(), c.firstOpen);
        EXPECT_EQ(NeedingExam(), c.needsExam ? std::vector<int>{c.firstOpen} : std::vector<int>{})
            << c.pairs.back().first << " " << c.pairs.back().second;
    }
}

TEST_F(ProgressTest, StoredKeysThatAreNoTypeAreSkipped) {
    Data().AlphabetLearnType.AddKeyValue("单韵母", 0);
    Data().AlphabetLearnType.AddKeyValue("vowels\nand more", 80);
    // Cleared so that the count below covers only the queries that follow.
    engine::Log::ClearLines();
    EXPECT_EQ(cat_->NotLearnType(), LetterType::声母);
    // The strange pair is not the last finished type: 单韵母 still has no passed exam.
    EXPECT_EQ(NeedingExam(), std::vector<int>{1});
    EXPECT_EQ(Open(), std::vector<int>{1});
    // Several queries read the pairs, yet the strange key is logged once, and its line break must
    // not split the log line.
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_EQ(engine::Log::Lines()[0].find('\n'), std::string::npos);
    // The stored pairs stay as they were.
    EXPECT_EQ(Data().AlphabetLearnType.StringList().size(), 2u);
}

}  // namespace
