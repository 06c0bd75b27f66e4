// Practice end to end: the app binary walks play scripts through practice rounds on a data
// folder prepared with the app's own save code; the practice record and the progress stored
// afterwards are read back.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "engine/PlayerPrefs.h"
#include "game/save/AllGameData.h"
#include "game/save/PracticeBook.h"
#include "game/save/PracticeStore.h"
#include "tests/game/AppRun.h"

namespace {

class PracticeRoadTest : public game_test::AppRunTest<> {
  protected:
    // The simple finals and the initials b p m f d t learned; stars as given.
    static AllGameData Progress(int stars) {
        AllGameData data;
        data.AddAllData();
        for (int id : {31, 32, 33, 34, 35, 36, 1, 2, 3, 4, 5, 6}) {
            data.AlphabetLearn.AddKeyValue(std::to_string(id), 1);
        }
        data.LastLearnLetter.SetIntValue(6);
        data.AlphabetLearnType.AddKeyValue("单韵母", 60);
        data.StarNum.SetIntValue(stars);
        return data;
    }

    // The practice record stored in the data folder.
    practice::PracticeBook StoredBook() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(DataDir());
        practice::PracticeBook book;
        std::string why;
        const std::string text = engine::PlayerPrefs::GetString(practice::kStoreKey);
        EXPECT_TRUE(practice::PracticeBook::FromJson(text, book, why)) << why << ": " << text;
        engine::PlayerPrefs::ResetForTests();
        return book;
    }
};

TEST_F(PracticeRoadTest, ARoundOfEachKindPaysForRightAnswersAndFilesEveryAnswer) {
    AllGameData data = Progress(5);
    ASSERT_FALSE(StoreProgress(data).empty());
    ASSERT_EQ(RunApp("practice_kinds.play", "--seed 5 --seconds 600 --trace"), 0) << output_;
    EXPECT_EQ(Stored().StarNum.DataInt(), 9);
    const practice::PracticeBook book = StoredBook();
    int tries = 0, right = 0, inFirstBox = 0;
    for (const auto& [item, e] : book.entries()) {
        tries += e.tries;
        right += e.right;
        inFirstBox += e.box == 1;
    }
    EXPECT_EQ(tries, 5);
    EXPECT_EQ(right, 4);
    EXPECT_EQ(inFirstBox, 1);
    EXPECT_EQ(book.starsToday(practice::Today()), 4);
}

// 读一读 with listening on: a reading in another tone is tried again, one in the asked tone pays
// a star and files the item as right after one slip.
TEST_F(PracticeRoadTest, ASayQuestionListensAndPaysForTheAskedTone) {
    AllGameData data = Progress(5);
    ASSERT_FALSE(StoreProgress(data).empty());
    Store([] { engine::PlayerPrefs::SetInt("parents.listen", 1); });
    ASSERT_EQ(RunApp("practice_say.play", "--seed 5 --seconds 600 --trace"), 0) << output_;
    EXPECT_EQ(Stored().StarNum.DataInt(), 6);
    const practice::PracticeBook book = StoredBook();
    int tries = 0, right = 0;
    for (const auto& [item, e] : book.entries()) {
        tries += e.tries;
        right += e.right;
    }
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(right, 1);
}

}  // namespace
