// The practice kind write end to end: the app binary traces a letter through a play script on
// a prepared data folder; the stars and the practice record stored afterwards are read back.
#include <gtest/gtest.h>

#include <string>

#include "engine/PlayerPrefs.h"
#include "game/save/AllGameData.h"
#include "game/save/PracticeBook.h"
#include "game/save/PracticeStore.h"
#include "tests/game/AppRun.h"

namespace {

class PracticeWriteTest : public game_test::AppRunTest<> {};

TEST_F(PracticeWriteTest, ThreePassesPayThreeStarsAndFileTheLetterWithItsMiss) {
    AllGameData data;
    data.AddAllData();
    data.AlphabetLearn.AddKeyValue("31", 1);
    data.LastLearnLetter.SetIntValue(31);
    data.StarNum.SetIntValue(5);
    ASSERT_FALSE(StoreProgress(data).empty());
    ASSERT_EQ(RunApp("practice_write.play", "--seed 3 --seconds 600 --trace"), 0) << output_;
    EXPECT_EQ(Stored().StarNum.DataInt(), 8);

    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(DataDir());
    practice::PracticeBook book;
    std::string why;
    const std::string text = engine::PlayerPrefs::GetString(practice::kStoreKey);
    engine::PlayerPrefs::ResetForTests();
    ASSERT_TRUE(practice::PracticeBook::FromJson(text, book, why)) << why << ": " << text;
    const practice::ReviewEntry* a = book.Find({31, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tries, 1);
    EXPECT_EQ(a->right, 1);
    EXPECT_EQ(book.starsToday(practice::Today()), 3);
}

}  // namespace
