// Exams end to end: the app binary walks a play script through the exam on a data folder
// prepared with the app's own save code (the simple finals finished, their exam still open,
// 40 stars); the stored progress is then read back through the save store, and the stored
// document read and written again byte for byte.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/save/AllGameData.h"
#include "game/save/SaveDocument.h"
#include "tests/game/AppRun.h"

namespace {

class ExamRoadTest : public game_test::AppRunTest<> {
  protected:
    void SetUp() override {
        AppRunTest::SetUp();
        Prepare();
    }

    // The finals a to ü (31 to 36) learned once each, the type finished with its exam open.
    void Prepare() {
        AllGameData data;
        data.AddAllData();
        for (int id = 31; id <= 36; ++id) {
            data.AlphabetLearn.AddKeyValue(std::to_string(id), 1);
            data.LetterSprite.StringListAdd(std::to_string(id - 30));
        }
        data.LastLearnLetter.SetIntValue(36);
        data.AlphabetLearnType.AddKeyValue("单韵母", 0);
        data.StarNum.SetIntValue(40);
        ASSERT_FALSE(StoreProgress(data).empty());
    }

    int RunExam(const std::string& script, int seed = 11) {
        return RunApp(script, "--seed " + std::to_string(seed) + " --seconds 900");
    }

    // The stored document read through the app's reader and written again is the same text.
    void ExpectRoundTrip() {
        const std::string text = StoredText();
        AllGameData read;
        std::string error;
        ASSERT_TRUE(SaveDocument::Read(text, read, error)) << error;
        read.AddAllData();
        ASSERT_TRUE(read.GetData());
        read.Save();
        EXPECT_EQ(SaveDocument::Write(read), text);
    }
};

int Rights(const ExamReportData& r) {
    int n = 0;
    for (const ExamData& q : r.exam) n += q.result;
    return n;
}

TEST_F(ExamRoadTest, TenRightAnswersPassWithTwentyStarsAndOpenTheInitials) {
    ASSERT_EQ(RunExam("exam_pass.play"), 0) << output_;
    ExpectRoundTrip();
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 40 - 30 + 20);
    EXPECT_EQ(data.AlphabetLearnType.StringList(), std::vector<std::string>{"单韵母"});
    EXPECT_EQ(data.AlphabetLearnType.IntList(), std::vector<int32_t>{100});
    EXPECT_EQ(data.ExamReport.StringList(), std::vector<std::string>{"单韵母"});
    EXPECT_EQ(data.ExamReport.IntList(), std::vector<int32_t>{100});
    ASSERT_EQ(data.ReportList.size(), 1u);
    const ExamReportData& r = data.ReportList[0];
    EXPECT_EQ(r.grade, 100);
    EXPECT_TRUE(std::regex_match(r.examTime, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2})")))
        << r.examTime;
    ASSERT_EQ(r.exam.size(), 10u);
    EXPECT_EQ(Rights(r), 10);
    for (const ExamData& q : r.exam) {
        ASSERT_TRUE(q.answerLetter);
        EXPECT_EQ(q.answerLetter->selectAnswer, 1);
        EXPECT_EQ(q.paramLetter.size(), 5u);
        // One finished type: letter, writing and tone questions only.
        EXPECT_TRUE(q.examType == 0 || q.examType == 1 || q.examType == 5) << q.examType;
    }
}

TEST_F(ExamRoadTest, SixRightPaySixThenFiveRightAfterAnAdKeepTheEarlierGrade) {
    ASSERT_EQ(RunExam("exam_six.play"), 0) << output_;
    {
        const AllGameData& data = Stored();
        EXPECT_EQ(data.StarNum.DataInt(), 40 - 30 + 6);
        EXPECT_EQ(data.AlphabetLearnType.IntList(), std::vector<int32_t>{60});
        ASSERT_EQ(data.ReportList.size(), 1u);
        EXPECT_EQ(data.ReportList[0].grade, 60);
        EXPECT_EQ(Rights(data.ReportList[0]), 6);
    }
    engine::Engine::Shutdown();
    // 16 stars are short of the second exam's 40: the demo ad opens it at no cost.
    ASSERT_EQ(RunExam("exam_five.play", 12), 0) << output_;
    ExpectRoundTrip();
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 16);
    EXPECT_EQ(data.AlphabetLearnType.IntList(), std::vector<int32_t>{60});
    EXPECT_EQ(data.ExamReport.StringList(), (std::vector<std::string>{"单韵母", "单韵母"}));
    EXPECT_EQ(data.ExamReport.IntList(), (std::vector<int32_t>{60, 50}));
    ASSERT_EQ(data.ReportList.size(), 2u);
    EXPECT_EQ(data.ReportList[1].grade, 50);
}

TEST_F(ExamRoadTest, BackMidExamAsksAndAfterTheLastAnswerIsGone) {
    ASSERT_EQ(RunExam("exam_back.play"), 0) << output_;
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 40 - 30 + 20);
    ASSERT_EQ(data.ReportList.size(), 1u);
    EXPECT_EQ(data.ReportList[0].grade, 100);
}

TEST_F(ExamRoadTest, LeavingMidExamAfterAYesKeepsTheFeeSpentAndStoresNoReport) {
    ASSERT_EQ(RunExam("exam_leave.play"), 0) << output_;
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 10);
    EXPECT_TRUE(data.ReportList.empty());
    EXPECT_TRUE(data.ExamReport.IntList().empty());
}

}  // namespace
