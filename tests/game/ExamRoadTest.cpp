// Exams end to end: the app binary walks a play script through the exam on a data folder
// prepared with the app's own save code (the simple finals finished, their exam still open,
// 40 stars); the stored progress is then read back through the save store, and the stored
// document read and written again byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/save/AESEncryption.h"
#include "game/save/AllGameData.h"
#include "game/save/DataManager.h"
#include "game/save/SaveDocument.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveKey = "pinyin0";

class ExamRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("pp_exam_road_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::PlayerPrefs::ResetForTests();
        Prepare();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        fs::remove_all(dir_);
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
        data.Save();
        auto stored = AESEncryption::Md5Encrypt(SaveDocument::Write(data));
        ASSERT_TRUE(stored);
        engine::PlayerPrefs::Open(dir_ / "data");
        engine::PlayerPrefs::SetString(kSaveKey, *stored);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::ResetForTests();
    }

    int RunApp(const std::string& script, int seed = 11) {
        // The data folder is the app's while it runs: one copy of it per folder.
        engine::PlayerPrefs::ResetForTests();
        fs::path log = dir_ / "app.log";
        std::string cmd = std::string("'") + PP_BINARY_DIR + "/pinyin-pets' --headless --seed " +
                          std::to_string(seed) + " --seconds 900 --data-dir '" +
                          (dir_ / "data").string() + "' --script '" + PP_SOURCE_DIR +
                          "/tests/scripts/" + script + "' > '" + log.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        output_ = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The stored document, deciphered.
    std::string StoredText() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(dir_ / "data");
        auto text = AESEncryption::Md5Decrypt(engine::PlayerPrefs::GetString(kSaveKey));
        engine::PlayerPrefs::ResetForTests();
        EXPECT_TRUE(text);
        return text.value_or("");
    }

    // The progress stored in the data folder, as the save store loads it.
    const AllGameData& Stored() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(dir_ / "data");
        engine::Engine::Init(nullptr);
        engine::GameObject* host = engine::GameObject::Create("Managers");
        store_ = host->AddComponent<DataManager>();
        engine::Engine::Step(1.0f / 60);
        EXPECT_TRUE(store_->loadData) << "the stored progress could not be read";
        return store_->MainData;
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

    fs::path dir_;
    std::string output_;
    DataManager* store_ = nullptr;
};

int Rights(const ExamReportData& r) {
    int n = 0;
    for (const ExamData& q : r.exam) n += q.result;
    return n;
}

TEST_F(ExamRoadTest, TenRightAnswersPassWithTwentyStarsAndOpenTheInitials) {
    ASSERT_EQ(RunApp("exam_pass.play"), 0) << output_;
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
    ASSERT_EQ(RunApp("exam_six.play"), 0) << output_;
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
    ASSERT_EQ(RunApp("exam_five.play", 12), 0) << output_;
    ExpectRoundTrip();
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 16);
    EXPECT_EQ(data.AlphabetLearnType.IntList(), std::vector<int32_t>{60});
    EXPECT_EQ(data.ExamReport.StringList(), (std::vector<std::string>{"单韵母", "单韵母"}));
    EXPECT_EQ(data.ExamReport.IntList(), (std::vector<int32_t>{60, 50}));
    ASSERT_EQ(data.ReportList.size(), 2u);
    EXPECT_EQ(data.ReportList[1].grade, 50);
}

}  // namespace
